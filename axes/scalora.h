// Scalora: the mapping between a logical value window and a device rectangle
// (Scale) and labelled axes with ticks drawn into a device context (HAxis,
// VAxis).
#pragma once

#include <vector>

#include "scalora_export.h"
#include "winutil/platform/wintypes.h"
#include SCALORA_GDI_HEADER

// A device rectangle and a logical window; converts coordinates both ways.
class SCALORA_API Scale {
 public:
  Scale();
  int SetDevicePort(float x1, float y1, float x2, float y2);
  int SetDevicePort(RECT* r);
  int SetLogicalPort(float x1, float y1, float x2, float y2);
  float DXcoord(float x);
  float DYcoord(float y);
  float LXcoord(float x);
  float LYcoord(float y);

  float devX, devY, devWidth, devHeight;
  float logX, logY, logWidth, logHeight;
};

// One tick of an axis as DrawAxis draws it: its value, the point where it
// leaves the axis line (logical units), its length (device units for HAxis,
// logical units for VAxis), and its label when it carries one.
struct AxisMark {
  float value;
  float x, y;
  float length;
  bool major;
  bool labelled;
  char label[64];
};

// The common part of the horizontal and the vertical axis.
class SCALORA_API Axis {
 public:
  Axis();
  Axis(const Axis& other);
  Axis& operator=(const Axis& other);
  virtual ~Axis();

  virtual int SetRange(float start, float end, float position);
  int SetPos(RECT* r);
  int SetTicks(float t);
  int SetColor(COLORREF c);
  int SetLabelFormat(char* format);
  int SetLabelSpacingAdapt(int adapt);
  double Max(double a, double b);

  // The decimals of the labels for the current tick increment.
  int Decimals() const;

  int labelAdapt;
  int penWidth;
  int labelStep;
  int tickLength;
  HFONT font;
  COLORREF color;
  float start, end;
  float position;
  float tickIncrement;
  char labelFormat[11];
  float left, top, width, height;
  // Value-to-coordinate mapping: across the axis and along it, each as the
  // value at the rectangle's reference edge and the value range over it.
  float acrossOrigin, acrossRange;
  float alongOrigin, alongRange;

  // Whether the tick indices first..last can be drawn: false when there is
  // no usable increment, no finite bound, or too many ticks.
  bool UsableIndices(double first, double last) const;
  // The label of value v with the label format and the given decimals.
  void FormatLabel(float v, int decimals, char* out, int size) const;
  // The label multiplier m that thins the labels, given the distance that one
  // label needs along the axis.
  int LabelMultiplier(float needed, float stepDistance, double intervals) const;
};

class SCALORA_API HAxis : public Axis {
 public:
  HAxis();
  int SetRange(float start, float end, float position) override;
  int DrawAxis(HDC dc);
  // The coordinate of a value along the axis and of a value across it.
  float Along(float v) const;
  float Across(float u) const;
  // The text whose width thins the labels (the larger end, no decimals).
  void AdaptText(char* out, int size) const;
  // The ticks and labels that DrawAxis draws when AdaptText is textWidth
  // wide; returns the label multiplier.
  int Marks(float textWidth, std::vector<AxisMark>* marks) const;
};

class SCALORA_API VAxis : public Axis {
 public:
  VAxis();
  int SetRange(float start, float end, float position) override;
  int DrawAxis(HDC dc);
  // The coordinate of a value along the axis and of a value across it.
  float Along(float v) const;
  float Across(float u) const;
  // The text whose height thins the labels (the start value's label).
  void AdaptText(char* out, int size) const;
  // The ticks and labels that DrawAxis draws when AdaptText is textHeight
  // high; returns the label multiplier.
  int Marks(float textHeight, std::vector<AxisMark>* marks) const;
};
