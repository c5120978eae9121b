/*
 * Connects the working folder to the path helpers, for resolving names and for message text.
 */
#include "platform/env.h"

#include "platform/files.h"
#include "platform/paths.h"

namespace quorrin {

std::filesystem::path Env::Resolve(std::string_view name) const { return ResolvePath(working_folder_, name); }

std::string Env::WorkingFolderText() const { return PathText(working_folder_); }

}  // namespace quorrin
