// The mapping between a logical value window and a device rectangle.
//
// Decisions of this implementation:
// - SetDevicePort refuses (returns 0) a null rectangle and keeps the port.
#include "axes/scalora.h"

Scale::Scale()
    : devX(0), devY(0), devWidth(0), devHeight(0), logX(0), logY(0), logWidth(0), logHeight(0) {}

int Scale::SetDevicePort(float x1, float y1, float x2, float y2) {
  devX = x1;
  devY = y1;
  devWidth = x2 - x1;
  devHeight = y2 - y1;
  return 1;
}

int Scale::SetDevicePort(RECT* r) {
  if (!r) return 0;
  return SetDevicePort(static_cast<float>(r->left), static_cast<float>(r->top),
                       static_cast<float>(r->right), static_cast<float>(r->bottom));
}

int Scale::SetLogicalPort(float x1, float y1, float x2, float y2) {
  logX = x1;
  logY = y1;
  logWidth = x2 - x1;
  logHeight = y2 - y1;
  return 1;
}

namespace {
float Map(float v, float from, float fromSize, float toSize, float to) {
  if (fromSize == 0) return 0;
  return (v - from) * toSize / fromSize + to;
}
}  // namespace

float Scale::DXcoord(float x) { return Map(x, logX, logWidth, devWidth, devX); }
float Scale::DYcoord(float y) { return Map(y, logY, logHeight, devHeight, devY); }
float Scale::LXcoord(float x) { return Map(x, devX, devWidth, logWidth, logX); }
float Scale::LYcoord(float y) { return Map(y, devY, devHeight, logHeight, logY); }
