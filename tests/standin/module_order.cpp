// A program whose libraries are named in an order other than their
// dependencies' (Winkit before Scalora, which needs it). At exit each
// library leaves the platform layer's module registry from its own static
// destructors, whatever order the loader finalises them in; the address
// sanitizer fails the run if the registry is gone by then.

#include <cstdio>

#include "axes/scalora.h"
#include "winutil/winkit.h"

int main() {
  Scale scale;
  scale.SetLogicalPort(0, 0, 1, 1);
  std::printf("Winkit %s, Scalora loaded\n", CVWinkitModule() ? "registered" : "missing");
  return CVWinkitModule() ? 0 : 1;
}
