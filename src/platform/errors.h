#pragma once
// The error types of the whole program.
//
// Every failure that a caller may turn into a message box, a tracer line or a
// false condition is an exception derived from QuorrinError; its what() is the
// text the user sees. ProgramEnds is deliberately not a std::exception: it is
// thrown after its message was shown, passes through every ordinary
// `catch (const std::exception&)` and is caught only at the top of a program,
// which then ends in order.

#include <stdexcept>
#include <string>

namespace quorrin {

class QuorrinError : public std::runtime_error {
 public:
  explicit QuorrinError(const std::string& message) : std::runtime_error(message) {}
};

// A text that should have been a number. MakeInteger gives the standard
// "'%s' is not a valid integer value" text.
class ConversionError : public QuorrinError {
 public:
  using QuorrinError::QuorrinError;
  static ConversionError Integer(const std::string& text);
  static ConversionError Float(const std::string& text);
  static ConversionError Boolean(const std::string& text);
};

// A file that cannot be found, opened, read or written.
class IoError : public QuorrinError {
 public:
  using QuorrinError::QuorrinError;
};

// Arithmetic or comparison that has no meaning (an empty value, a division by zero).
class InvalidOperation : public QuorrinError {
 public:
  using QuorrinError::QuorrinError;
};

// A format string whose placeholders do not fit the arguments.
class FormatError : public QuorrinError {
 public:
  using QuorrinError::QuorrinError;
};

// A fixed table or buffer that a file or script would overrun.
class LimitError : public QuorrinError {
 public:
  using QuorrinError::QuorrinError;
};

// Thrown once the program has to end ("Script Error: ..." closed, a dialogue
// file missing). The message was shown already; reason() is kept for the
// command line and for tests.
class ProgramEnds {
 public:
  explicit ProgramEnds(std::string reason) : reason_(std::move(reason)) {}
  const std::string& reason() const { return reason_; }

 private:
  std::string reason_;
};

}  // namespace quorrin
