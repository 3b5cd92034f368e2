// What the file and printer operations need of the device-error box: a failed
// device call put to the user as Retry or Abort.
#pragma once

namespace velmo {

// The device codes the box names apart from the disk's.
inline constexpr int PRINTER_OUT_OF_PAPER = 9;
inline constexpr int PRINTER_OFFLINE = 13;  // every printer failure but out of paper

// A failed device call, as the box names it.
struct DeviceError {
  bool disk = true;  // false: a character device (the printer)
  char drive = 'C';  // the drive letter of the title, for a disk
  int code = 0;      // the device's error code: 0 write-protected, 2 not ready, 9 out of paper, 10 write fault, ...
};

class DeviceErrorPrompt {
 public:
  virtual ~DeviceErrorPrompt() = default;

  // The pair around one operation; pairs nest, and the box is in force while
  // at least one is open. Each install clears the abort of the operation
  // before it.
  virtual void install_error_handler() = 0;
  virtual void remove_error_handler() = 0;

  // True: the user wants the failed call retried. False on Abort, and at once,
  // without asking, when this operation was answered Abort already or no
  // handler is installed: from an Abort on, the operation's every further
  // failure is final.
  virtual bool critical_error_handler(const DeviceError& error) = 0;
  // Takes an Abort back once it has been acted on, so that it ends no more
  // than the piece of work it was given for.
  virtual void clear_error_abort() = 0;
};

// The error-handler pair in force for exactly one operation.
class ErrorHandlerScope {
 public:
  explicit ErrorHandlerScope(DeviceErrorPrompt& prompt) : prompt_(prompt) { prompt_.install_error_handler(); }
  ~ErrorHandlerScope() { prompt_.remove_error_handler(); }
  ErrorHandlerScope(const ErrorHandlerScope&) = delete;
  ErrorHandlerScope& operator=(const ErrorHandlerScope&) = delete;

 private:
  DeviceErrorPrompt& prompt_;
};

}  // namespace velmo
