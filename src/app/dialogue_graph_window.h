#pragma once
// Window > "Dialogue Graph": the loaded dialogue drawn as a graph (NPC lines
// as boxes, options as ellipses, the script's openings and the returns into
// it, lines nobody reaches dashed and red), laid out with Graphviz and shown
// as SVG. The line presented last is outlined as the walk moves, and those
// of its options whose conditions fail are dashed; a click on an NPC line
// begins the test there ("Test from Here").

#include <QByteArray>
#include <QScrollArea>
#include <QSvgRenderer>
#include <QWidget>
#include <functional>
#include <string>

#include "engine/session.h"
#include "platform/models.h"

namespace quorrin {

// Lays a DOT graph out with Graphviz's dot and answers it as SVG; throws
// FormatError when Graphviz cannot read or lay it out.
QByteArray LayOutAsSvg(const std::string& dot);

class GraphCanvas : public QWidget {
  Q_OBJECT

 public:
  explicit GraphCanvas(QWidget* parent = nullptr);
  bool Load(const QByteArray& svg);
  QSvgRenderer& renderer() { return renderer_; }
  // The id of the element under a point of the canvas, among `ids`.
  QString ElementAt(const QPoint& at, const QStringList& ids) const;
  // Where an element is drawn on the canvas.
  QRectF PlaceOf(const QString& id) const;

 signals:
  void clicked(QPoint at);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QSvgRenderer renderer_;
};

class DialogueGraphWindow : public QWidget {
  Q_OBJECT

 public:
  // `test_from` begins the test at an NPC line (the main window's Test from Here).
  DialogueGraphWindow(Session& session, std::function<void(LineNumber)> test_from, QWidget* parent = nullptr);

  GraphCanvas* canvas() const { return canvas_; }
  // The DOT text drawn last, with the presented line outlined.
  const std::string& dot() const { return dot_; }
  // The ids of the NPC line nodes ("r4"), which a click can start at.
  const QStringList& line_ids() const { return line_ids_; }
  // Lays the graph out again, when the window is shown.
  void Refresh();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Refresh, with a failure of Graphviz said in the status bar.
  void RefreshShowingErrors();

  Session& session_;
  std::function<void(LineNumber)> test_from_;
  QScrollArea* scroll_;
  GraphCanvas* canvas_;
  std::string dot_;
  QStringList line_ids_;
  Subscriptions subscriptions_;
};

}  // namespace quorrin
