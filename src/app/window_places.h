#pragma once
// Where the program's windows are and how large.
//
// Places are kept in quorrin.ini, one "x,y,width,height" per window under its
// object name, and put back at the next start. A tool window shown for the
// first time, with no place kept, takes its place in a tiling around the main
// window on the main window's screen: the variables to the right, the two
// trace windows below, the graph below the variables, the rest in a column
// further right. "Window > Arrange" puts every window back into that tiling.

#include <QObject>
#include <QRect>
#include <QWidget>
#include <set>
#include <vector>

#include "engine/session.h"

namespace quorrin {

inline constexpr const char* kWindowPlacesSection = "Window Places";

// Where a tool window goes in the tiling.
enum class TileSlot {
  kRight,         // beside the main window, as tall as it (the variables)
  kBelowLeft,     // under the main window, its left half (the command tracer)
  kBelowRight,    // under the main window, its right half (the script log)
  kRightBelow,    // beside the main window, under kRight (the graph)
  kSideColumn,    // further right, stacked (editor, logs, lists)
};

struct TiledWindow {
  QWidget* window = nullptr;
  TileSlot slot = TileSlot::kSideColumn;
};

// The frame rectangles of a tiling: the main window's and one per tool
// window, in the order given. Pure arithmetic, so it can be checked for any
// screen. `main_frame` is where the main window is now; `decoration` is what
// a window manager adds around a window's client area.
struct Tiling {
  QRect main_frame;
  std::vector<QRect> frames;
};
Tiling TileAround(const QRect& available, const QRect& main_frame, const std::vector<TileSlot>& tile_slots,
                  const QSize& decoration);

class WindowPlaces : public QObject {
  Q_OBJECT

 public:
  WindowPlaces(Session& session, QWidget* main_window, std::vector<TiledWindow> tool_windows,
               QObject* parent = nullptr);
  // Puts each window where the settings say; a place on no screen any more
  // keeps only its size.
  void Restore();
  // Writes the places of the windows shown or restored into the settings,
  // which the close step saves.
  void Keep();
  // The main window to the top left of its screen and every tool window in
  // its tile; windows that are hidden stay hidden and open there.
  void Arrange();
  // Whether the main window has been shown and settled, so tool windows
  // take their tiles as they open (until then they wait for it).
  bool settled() const { return settled_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QRect Available() const;
  QSize Decoration() const;
  // The tiling with the main window's frame at `main_frame`.
  Tiling TilingFrom(const QRect& main_frame) const;
  // The main window, then the tool windows.
  std::vector<QWidget*> AllWindows() const;
  // After the main window's first show: the tiles of the windows shown
  // before it.
  void SettleFirstShow();

  Session& session_;
  QWidget* main_;
  std::vector<TiledWindow> tools_;
  std::set<QWidget*> placed_;
  std::vector<std::size_t> waiting_;  // shown before the main window
  bool main_shown_ = false;
  bool settled_ = false;  // the main window is where the tiling starts from
};

}  // namespace quorrin
