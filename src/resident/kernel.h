// The resident kernel as the pop-up sees it: what the pop-up hands back through.
#pragma once

namespace velmo {

class Kernel {
 public:
  virtual ~Kernel() = default;
  // The pop-up is about to take the screen: the host keeps what the interrupted
  // program shows, and the hand-back (either resume) puts it back.
  virtual void save_interrupted() = 0;
  // Both end the pop-up: run_popup returns once its leaving path has called one.
  virtual void resume_interrupted() = 0;
  virtual void resume_with_hotkey() = 0;
};

}  // namespace velmo
