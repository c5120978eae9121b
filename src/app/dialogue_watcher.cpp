#include "app/dialogue_watcher.h"

#include <QStringList>

#include "platform/errors.h"
#include "platform/files.h"

namespace quorrin {

DialogueWatcher::DialogueWatcher(FileList files, std::function<void()> reload, QObject* parent)
    : QObject(parent), files_(std::move(files)), reload_(std::move(reload)) {
  quiet_.setSingleShot(true);
  quiet_.setInterval(kQuietMilliseconds);
  const auto changed = [this] {
    if (enabled_) quiet_.start();
  };
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, changed);
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, changed);
  connect(&quiet_, &QTimer::timeout, this, [this] { Settle(); });
}

DialogueWatcher::Stamp DialogueWatcher::StampOf(const std::filesystem::path& file) {
  Stamp stamp;
  stamp.file = file;
  std::error_code error;
  stamp.exists = std::filesystem::is_regular_file(file, error);
  if (!stamp.exists) return stamp;
  stamp.size = std::filesystem::file_size(file, error);
  stamp.time = std::filesystem::last_write_time(file, error);
  try {
    // FNV-1a: these are small text files, read whole.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : ReadWholeFile(file)) {
      hash ^= static_cast<unsigned char>(c);
      hash *= 1099511628211ull;
    }
    stamp.content = hash;
  } catch (const IoError&) {
    // Unreadable for the moment (an editor holds it): the next change looks again.
    stamp.content = 0;
  }
  return stamp;
}

void DialogueWatcher::set_enabled(bool enabled) {
  enabled_ = enabled;
  if (!enabled) {
    quiet_.stop();
    return;
  }
  // Whatever was saved while it was off counts now.
  quiet_.start();
}

void DialogueWatcher::Refresh() {
  stamps_.clear();
  QStringList paths;
  for (const auto& file : files_()) {
    stamps_.push_back(StampOf(file));
    const QString folder = QString::fromStdString(PathText(file.parent_path()));
    if (!paths.contains(folder)) paths.append(folder);
    if (stamps_.back().exists) paths.append(QString::fromStdString(PathText(file)));
  }
  const QStringList watched = watcher_.files() + watcher_.directories();
  if (!watched.isEmpty()) watcher_.removePaths(watched);
  QStringList existing;
  for (const QString& path : paths) {
    if (std::filesystem::exists(path.toStdString())) existing.append(path);
  }
  if (!existing.isEmpty()) watcher_.addPaths(existing);
}

void DialogueWatcher::Settle() {
  if (!enabled_) return;
  bool changed = false;
  for (const Stamp& stamp : stamps_) {
    // A file in the middle of a save through a rename is gone for a moment.
    if (!(StampOf(stamp.file) == stamp)) changed = true;
  }
  if (!changed) return;
  if (!std::filesystem::exists(stamps_.front().file)) {
    // Wait for the file to come back: the next change in its folder says so.
    return;
  }
  // The reload's load asks for Refresh, whether or not it succeeds.
  reload_();
}

}  // namespace quorrin
