#include "app/window_places.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <algorithm>

namespace quorrin {

namespace {

constexpr int kGap = 8;
// A tile smaller than this is no place for a window: the slot falls back to
// a larger region.
constexpr int kLeastWidth = 220;
constexpr int kLeastHeight = 140;
constexpr int kRightWidth = 380;  // the variables' column
// How long a window manager may take to frame a new window.
constexpr int kFrameSettleMs = 300;

bool Roomy(const QRect& region) { return region.width() >= kLeastWidth && region.height() >= kLeastHeight; }

// Moves a window to a frame rectangle. A window on screen is taken off it
// for the move: window managers place a window being mapped by its frame,
// but may read a move of a mapped window as the place of its client area.
void MoveFrame(QWidget* window, const QRect& frame, const QSize& decoration) {
  const bool shown = window->isVisible();
  if (shown) window->hide();
  window->resize(frame.size() - decoration);
  window->move(frame.topLeft());
  if (shown) {
    // Back on screen without taking the focus from where the user types.
    const bool quiet = window->testAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_ShowWithoutActivating, true);
    window->show();
    window->setAttribute(Qt::WA_ShowWithoutActivating, quiet);
  }
}

QRect Larger(const QRect& a, const QRect& b) {
  const auto area = [](const QRect& r) { return r.isValid() ? r.width() * r.height() : 0; };
  return area(a) >= area(b) ? a : b;
}

}  // namespace

Tiling TileAround(const QRect& available, const QRect& main_frame, const std::vector<TileSlot>& tile_slots,
                  const QSize& decoration) {
  Tiling tiling;
  // The main window stays where it is, moved only as far as needed to lie
  // on the screen.
  QRect main = main_frame;
  main.setSize(main.size().boundedTo(available.size()));
  main.moveLeft(std::clamp(main.left(), available.left(), available.right() - main.width() + 1));
  main.moveTop(std::clamp(main.top(), available.top(), available.bottom() - main.height() + 1));
  tiling.main_frame = main;

  // The regions around the main window. Between rows and columns of windows
  // the gap is wider by a frame: some window managers frame a window placed
  // at a point below and right of it, by its title bar.
  const int gap_x = kGap + decoration.width();
  const int gap_y = kGap + decoration.height();
  const QRect right(QPoint(main.right() + 1 + gap_x, available.top()), available.bottomRight());
  const QRect left(available.topLeft(), QPoint(main.left() - 1 - gap_x, available.bottom()));
  const QRect below(QPoint(main.left(), main.bottom() + 1 + gap_y), QPoint(main.right(), available.bottom()));
  const QRect side = Roomy(right) ? right : left;  // the larger free column, right preferred
  const QRect beside(side.left(), main.top(), std::min(side.width(), kRightWidth), main.height());
  const QRect side_below(QPoint(side.left(), main.bottom() + 1 + gap_y), side.bottomRight());
  const QRect far_column(QPoint(beside.right() + 1 + gap_x, main.top()), QPoint(side.right(), main.bottom()));
  const int split = below.left() + below.width() * 3 / 5;
  const QRect below_left(below.topLeft(), QPoint(split - gap_x / 2, below.bottom()));
  const QRect below_right(QPoint(split + gap_x - gap_x / 2, below.top()), below.bottomRight());
  // Where a window goes when its own tile has no room: the largest free
  // region, with the windows that share it cascaded.
  const QRect fallback = Larger(Larger(right, left), below);

  int side_count = 0;
  for (TileSlot slot : tile_slots) side_count += slot == TileSlot::kSideColumn ? 1 : 0;
  int side_index = 0;
  int cascade = 0;
  for (TileSlot slot : tile_slots) {
    QRect tile;
    switch (slot) {
      case TileSlot::kRight:
        tile = beside;
        break;
      case TileSlot::kBelowLeft:
        tile = below_left;
        break;
      case TileSlot::kBelowRight:
        tile = below_right;
        break;
      case TileSlot::kRightBelow:
        tile = side_below;
        break;
      case TileSlot::kSideColumn: {
        const int height = far_column.height() / std::max(side_count, 1);
        tile = QRect(far_column.left(), far_column.top() + side_index * height, far_column.width(), height - gap_y);
        if (!Roomy(tile)) tile = QRect(far_column.left(), far_column.top(), far_column.width(), far_column.height());
        ++side_index;
        break;
      }
    }
    if (!Roomy(tile)) {
      tile = fallback.adjusted(cascade, cascade, 0, 0);
      cascade += 24;
    }
    // The client area may not go below what the window needs; the frame is
    // what the tiling places.
    tile.setSize(tile.size().expandedTo(decoration + QSize(kLeastWidth / 2, kLeastHeight / 2)));
    tiling.frames.push_back(tile);
  }
  return tiling;
}

WindowPlaces::WindowPlaces(Session& session, QWidget* main_window, std::vector<TiledWindow> tool_windows,
                           QObject* parent)
    : QObject(parent), session_(session), main_(main_window), tools_(std::move(tool_windows)) {
  main_->installEventFilter(this);
  for (const TiledWindow& tool : tools_) tool.window->installEventFilter(this);
}

bool WindowPlaces::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show) {
    auto* window = static_cast<QWidget*>(watched);
    if (window == main_ && !main_shown_) {
      main_shown_ = true;
      // Once the window manager has placed and framed the main window, the
      // windows shown before it take their tiles.
      QTimer::singleShot(kFrameSettleMs, this, [this] { SettleFirstShow(); });
    }
    if (!placed_.contains(window)) {
      // Shown for the first time, with no place kept: its tile.
      for (std::size_t k = 0; k < tools_.size(); ++k) {
        if (tools_[k].window != window) continue;
        if (settled_) {
          // Still unmapped while its show event is handled: a plain move.
          const QRect frame = TilingFrom(main_->frameGeometry()).frames[k];
          window->resize(frame.size() - Decoration());
          window->move(frame.topLeft());
        } else {
          waiting_.push_back(k);
        }
      }
      placed_.insert(window);
    }
  }
  return QObject::eventFilter(watched, event);
}

QRect WindowPlaces::Available() const {
  const QScreen* screen = main_->screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  // Two pixels short at the right and bottom: on a scaled display a frame's
  // size in screen pixels is rounded, and may come out a pixel larger.
  return (screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1280, 800)).adjusted(0, 0, -2, -2);
}

QSize WindowPlaces::Decoration() const {
  // Only a window on screen knows its frame; the others get the same.
  return main_->frameGeometry().size() - main_->size();
}

void WindowPlaces::SettleFirstShow() {
  const Tiling tiling = TilingFrom(main_->frameGeometry());
  for (std::size_t k : waiting_) MoveFrame(tools_[k].window, tiling.frames[k], Decoration());
  waiting_.clear();
  settled_ = true;
}

Tiling WindowPlaces::TilingFrom(const QRect& main_frame) const {
  std::vector<TileSlot> tile_slots;
  for (const TiledWindow& tool : tools_) tile_slots.push_back(tool.slot);
  return TileAround(Available(), main_frame, tile_slots, Decoration());
}

std::vector<QWidget*> WindowPlaces::AllWindows() const {
  std::vector<QWidget*> windows{main_};
  for (const TiledWindow& tool : tools_) windows.push_back(tool.window);
  return windows;
}

void WindowPlaces::Arrange() {
  QRect main_frame = main_->frameGeometry();
  main_frame.moveTopLeft(Available().topLeft());
  const Tiling tiling = TilingFrom(main_frame);
  const QSize decoration = Decoration();
  MoveFrame(main_, tiling.main_frame, decoration);
  for (std::size_t k = 0; k < tools_.size(); ++k) {
    MoveFrame(tools_[k].window, tiling.frames[k], decoration);
    placed_.insert(tools_[k].window);
  }
}

void WindowPlaces::Restore() {
  for (QWidget* window : AllWindows()) {
    const std::string key = window->objectName().toStdString();
    const QStringList parts =
        QString::fromStdString(session_.ReadSetting(kWindowPlacesSection, key)).split(',');
    if (parts.size() != 4) continue;
    int values[4];
    bool all_read = true;
    for (int k = 0; k < 4; ++k) {
      bool read = false;
      values[k] = parts[k].trimmed().toInt(&read);
      all_read = all_read && read;
    }
    if (!all_read || values[2] < 50 || values[3] < 50) continue;
    const QRect place(values[0], values[1], values[2], values[3]);
    window->resize(place.size().expandedTo(window->minimumSize()));
    if (QGuiApplication::screenAt(place.topLeft() + QPoint(20, 20)) != nullptr) window->move(place.topLeft());
    placed_.insert(window);
  }
  // Without a kept place the main window starts at the top left of its
  // screen, where the tiling has room beside and below it.
  if (!placed_.contains(main_)) main_->move(Available().topLeft());
}

void WindowPlaces::Keep() {
  for (QWidget* window : AllWindows()) {
    if (!placed_.contains(window)) continue;
    const QPoint at = window->pos();
    const QSize size = window->size();
    session_.WriteSetting(kWindowPlacesSection, window->objectName().toStdString(),
                          QString("%1,%2,%3,%4").arg(at.x()).arg(at.y()).arg(size.width()).arg(size.height())
                              .toStdString());
  }
}

}  // namespace quorrin
