#pragma once
// The one place where core text (cp1252 bytes) meets QString.

#include <QString>
#include <string>

#include "platform/encoding.h"

namespace quorrin {

inline QString ToQt(const std::string& text) { return QString::fromStdString(Cp1252ToUtf8(text)); }
inline std::string FromQt(const QString& text) { return Utf8ToCp1252(text.toStdString()); }

}  // namespace quorrin
