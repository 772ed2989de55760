// A read through a dispatcher (NMRGetParameters or NMRReadSpectrum) with
// each of its file and memory operations failing in turn: every failing
// operation must give its one status in the one box of the dispatcher, no
// prompt and no success.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "support/capture.h"
#include "support/faults.h"
#include "support/module_names.h"
#include "datafiles/convera.h"

namespace sweep {

// What a failing operation must give: the status and its text.
struct Row {
  qtest::OperationMatch op;
  int status;
  const char* reason;
};

struct Stage {
  const char* name;                 // for the trace: "parameters", "data"
  std::vector<Row> rows;            // every operation of the read must match one
  int context;                      // the dispatcher's context message
  const char* contextText;
  std::function<int()> run;         // the dispatcher's call: 1 done, 0 failed
};

// Runs the stage once clean (it must succeed without a box or a prompt),
// then once for each operation it made, with that operation failing.
inline void failEachOperation(const Stage& stage) {
  SCOPED_TRACE(stage.name);
  std::vector<qtest::Operation> clean;
  {
    qtest::UiCapture ui;
    qtest::FaultPlan counter(qtest::kFaultAll, 0);
    ASSERT_EQ(stage.run(), 1);
    ASSERT_TRUE(ui.boxes().empty());
    ASSERT_TRUE(ui.prompts.empty());
    clean = counter.operations();
  }
  std::set<const Row*> used;
  for (std::size_t n = 1; n <= clean.size(); ++n) {
    const qtest::Operation& op = clean[n - 1];
    SCOPED_TRACE("failing " + op.describe());
    const Row* expected = qtest::rowFor(stage.rows, op);
    ASSERT_NE(expected, nullptr) << "an operation the table does not know";
    used.insert(expected);
    qtest::UiCapture ui;
    int result = -1;
    {
      qtest::FaultPlan plan(qtest::kFaultAll, static_cast<int>(n));
      result = stage.run();
      ASSERT_TRUE(plan.fired());
    }
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(ui.prompts.empty()) << "asked the user after a failed operation";
    EXPECT_EQ(ui.unexpected, 0);
    const std::string code =
        "Error: " + std::to_string(stage.context) + " - Code: " + std::to_string(expected->status);
    EXPECT_EQ(ui.shown(),
              (std::vector<std::vector<std::string>>{{code, stage.contextText, expected->reason}}));
    for (const qtest::Box& b : ui.boxes()) EXPECT_EQ(b.caption, qtest::moduleName(ConveraModule()));
  }
  EXPECT_EQ(used.size(), stage.rows.size()) << "a row of the table matched no operation";
}

}  // namespace sweep
