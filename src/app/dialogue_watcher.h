#pragma once
// Watches the files a dialogue was loaded from and asks for a reload once
// they have changed on disk and gone quiet. Editors save through a temporary
// file and a rename, so the watch follows the path: each file's folder is
// watched too, and a change counts when a file's existence, size, time or,
// where those agree, its content differs from what it was at the last load
// (a fix of one character saved within the file system's time tick). A
// burst of saves reloads once.

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace quorrin {

class DialogueWatcher : public QObject {
  Q_OBJECT

 public:
  using FileList = std::function<std::vector<std::filesystem::path>()>;
  // How long the files must stay unchanged before the reload.
  static constexpr int kQuietMilliseconds = 300;

  DialogueWatcher(FileList files, std::function<void()> reload, QObject* parent = nullptr);

  // On by default; off, changes are not looked at until it is on again.
  void set_enabled(bool enabled);
  bool enabled() const { return enabled_; }
  // Reads the file list and what the files are like now: after every load,
  // the reload's own included.
  void Refresh();

  // Looks at the files now, as when they have been quiet long enough (for
  // tests, which need not wait for the timer).
  void CheckNow() { Settle(); }

 private:
  struct Stamp {
    std::filesystem::path file;
    bool exists = false;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time;
    std::uint64_t content = 0;  // a hash of the bytes
    bool operator==(const Stamp&) const = default;
  };
  static Stamp StampOf(const std::filesystem::path& file);
  void Settle();

  FileList files_;
  std::function<void()> reload_;
  QFileSystemWatcher watcher_;
  QTimer quiet_;
  std::vector<Stamp> stamps_;
  bool enabled_ = true;
};

}  // namespace quorrin
