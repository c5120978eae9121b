#pragma once
// Plain data that windows show, with change notification. The core fills
// them; a Qt window (or the terminal) subscribes and redraws. Listeners are
// called synchronously on the thread that made the change.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quorrin {

// A list of listeners; Subscribe returns an id for Unsubscribe.
template <typename... Args>
class Notifier {
 public:
  using Listener = std::function<void(Args...)>;

  int Subscribe(Listener listener) {
    listeners_.emplace_back(++last_id_, std::make_shared<Listener>(std::move(listener)));
    return last_id_;
  }
  void Unsubscribe(int id) {
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
  }
  // Tells the listeners there are now, in the order they subscribed. A
  // listener may subscribe or unsubscribe others, or itself, meanwhile:
  // each is held while it runs, and the list told is the one at the start.
  void Notify(Args... args) const {
    constexpr std::size_t kFew = 4;
    const std::size_t count = listeners_.size();
    if (count <= kFew) {
      // Most models have a listener or two: no allocation for them.
      std::array<std::shared_ptr<Listener>, kFew> told;
      for (std::size_t i = 0; i < count; ++i) told[i] = listeners_[i].second;
      for (std::size_t i = 0; i < count; ++i) (*told[i])(args...);
      return;
    }
    std::vector<std::shared_ptr<Listener>> told;
    told.reserve(count);
    for (const auto& entry : listeners_) told.push_back(entry.second);
    for (const auto& listener : told) (*listener)(args...);
  }

 private:
  std::vector<std::pair<int, std::shared_ptr<Listener>>> listeners_;
  int last_id_ = 0;
};

// Subscriptions that end with their owner: a window that is destroyed before
// the models it shows stops listening to them.
class Subscriptions {
 public:
  Subscriptions() = default;
  Subscriptions(const Subscriptions&) = delete;
  Subscriptions& operator=(const Subscriptions&) = delete;
  ~Subscriptions() {
    for (auto& undo : undo_) undo();
  }

  template <typename... Args, typename Listener>
  void Add(Notifier<Args...>& notifier, Listener listener) {
    const int id = notifier.Subscribe(std::move(listener));
    undo_.push_back([&notifier, id] { notifier.Unsubscribe(id); });
  }

 private:
  std::vector<std::function<void()>> undo_;
};

// A list of text lines (the command tracer, the script execution window,
// the options list).
class TextLinesModel {
 public:
  enum class Change { kAppended, kReset };

  void Append(std::string line) {
    lines_.push_back(std::move(line));
    changed.Notify(Change::kAppended);
  }
  void Clear() {
    lines_.clear();
    changed.Notify(Change::kReset);
  }
  void SetLines(std::vector<std::string> lines) {
    lines_ = std::move(lines);
    changed.Notify(Change::kReset);
  }
  // Drops the lines after the first `count`; nothing when there are no more.
  void Truncate(std::size_t count) {
    if (count >= lines_.size()) return;
    lines_.resize(count);
    changed.Notify(Change::kReset);
  }
  const std::vector<std::string>& lines() const { return lines_; }
  bool empty() const { return lines_.empty(); }
  std::size_t size() const { return lines_.size(); }

  Notifier<Change> changed;

 private:
  std::vector<std::string> lines_;
};

// One text (a memo).
class TextModel {
 public:
  void Set(std::string text) {
    text_ = std::move(text);
    changed.Notify();
  }
  const std::string& text() const { return text_; }

  Notifier<> changed;

 private:
  std::string text_;
};

// A tool window's wish to be shown: the core asks, the window obeys.
class ShowRequest {
 public:
  void Request() {
    ++count_;
    requested.Notify();
  }
  int count() const { return count_; }

  Notifier<> requested;

 private:
  int count_ = 0;
};

}  // namespace quorrin
