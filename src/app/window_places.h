#pragma once
// Where the program's windows were and how large: kept in quorrin.ini, one
// "x,y,width,height" per window under its object name, and put back at the
// next start. A window that was never shown keeps what it had.

#include <QObject>
#include <QWidget>
#include <set>
#include <vector>

#include "engine/session.h"

namespace quorrin {

inline constexpr const char* kWindowPlacesSection = "Window Places";

class WindowPlaces : public QObject {
  Q_OBJECT

 public:
  WindowPlaces(Session& session, std::vector<QWidget*> windows, QObject* parent = nullptr);
  // Puts each window where the settings say; a place on no screen any more
  // keeps only its size.
  void Restore();
  // Writes the places of the windows shown or restored into the settings,
  // which the close step saves.
  void Keep();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Session& session_;
  std::vector<QWidget*> windows_;
  std::set<QWidget*> placed_;
};

}  // namespace quorrin
