#include "app/window_places.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>

namespace quorrin {

WindowPlaces::WindowPlaces(Session& session, std::vector<QWidget*> windows, QObject* parent)
    : QObject(parent), session_(session), windows_(std::move(windows)) {
  for (QWidget* window : windows_) window->installEventFilter(this);
}

bool WindowPlaces::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show) placed_.insert(static_cast<QWidget*>(watched));
  return QObject::eventFilter(watched, event);
}

void WindowPlaces::Restore() {
  for (QWidget* window : windows_) {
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
}

void WindowPlaces::Keep() {
  for (QWidget* window : windows_) {
    if (!placed_.contains(window)) continue;
    const QPoint at = window->pos();
    const QSize size = window->size();
    session_.WriteSetting(kWindowPlacesSection, window->objectName().toStdString(),
                          QString("%1,%2,%3,%4").arg(at.x()).arg(at.y()).arg(size.width()).arg(size.height())
                              .toStdString());
  }
}

}  // namespace quorrin
