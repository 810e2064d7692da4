// The headless front end.
#include "headless.h"

namespace console {

void Headless::pushKeys(std::string_view keys) {
  for (const char key : keys) keys_.push_back(static_cast<unsigned char>(key));
}

void Headless::writePlain(std::string_view utf8, bool lineEnd) {
  plain_ += utf8;
  if (lineEnd) plain_ += '\n';
}

int Headless::readKey(const Screen& screen) {
  if (onKeyWait_) onKeyWait_(screen);
  if (keys_.empty()) throw InputClosed("end of scripted keys");
  const int key = keys_.front();
  keys_.pop_front();
  ++keysRead_;
  return key;
}

}  // namespace console
