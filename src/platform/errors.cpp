/*
 * Builds the conversion errors, quoting the rejected text first: 12x gives "'12x' is not a valid
 * integer value".
 */
#include "platform/errors.h"

namespace quorrin {

ConversionError ConversionError::Integer(const std::string& text) {
  return ConversionError("'" + text + "' is not a valid integer value");
}

ConversionError ConversionError::Float(const std::string& text) {
  return ConversionError("'" + text + "' is not a valid floating point value");
}

ConversionError ConversionError::Boolean(const std::string& text) {
  return ConversionError("'" + text + "' is not a valid boolean value");
}

}  // namespace quorrin
