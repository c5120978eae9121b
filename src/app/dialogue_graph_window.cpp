/*
 * Draws the loaded dialogue as a graph and lets a click on an NPC line begin a test there. Refresh
 * copies the library's records into a DialogueGraph, adds ids and styles to its DOT text, and
 * passes that through LayOutAsSvg to the canvas. The ids link the two directions: Refresh stores
 * them in line_ids_, the SVG carries them, and the canvas finds the one under the mouse. Loads and
 * changes of the NPC line trigger a redraw while the window is visible, and showing it triggers
 * one too.
 */
#include "app/dialogue_graph_window.h"

#include <graphviz/gvc.h>

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <memory>

#include "analysis/blocked_options.h"
#include "analysis/dialogue_graph.h"
#include "platform/encoding.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace quorrin {

namespace {

// One Graphviz context for the run: its text plugin keeps font data from the
// first context it served, so a context freed and made again would lay out
// labels with freed memory.
GVC_t* GraphvizContext() {
  static GVC_t* const context = gvContext();
  return context;
}

}  // namespace

QByteArray LayOutAsSvg(const std::string& dot) {
  GVC_t* const context = GraphvizContext();
  if (context == nullptr) throw FormatError("Graphviz could not be started");
  std::unique_ptr<Agraph_t, int (*)(Agraph_t*)> graph(agmemread(dot.c_str()), agclose);
  if (!graph) throw FormatError("Graphviz could not read the dialogue's graph");
  if (gvLayout(context, graph.get(), "dot") != 0) throw FormatError("Graphviz could not lay the graph out");
  char* data = nullptr;
  unsigned int length = 0;
  const int rendered = gvRenderData(context, graph.get(), "svg", &data, &length);
  // QByteArray copies the bytes, so Graphviz's buffer can be freed next. The empty result is
  // checked after both frees, so a failed rendering leaks neither buffer nor layout.
  QByteArray svg = rendered == 0 && data != nullptr ? QByteArray(data, static_cast<qsizetype>(length)) : QByteArray();
  if (data != nullptr) gvFreeRenderData(data);
  gvFreeLayout(context, graph.get());
  if (svg.isEmpty()) throw FormatError("Graphviz could not draw the graph");
  return svg;
}

GraphCanvas::GraphCanvas(QWidget* parent) : QWidget(parent) { setObjectName("graphcanvas"); }

bool GraphCanvas::Load(const QByteArray& svg) {
  const bool loaded = renderer_.load(svg);
  resize(loaded ? renderer_.defaultSize() : QSize(10, 10));
  update();
  return loaded;
}

// Maps an element's bounds from SVG coordinates to canvas pixels. With a view box of 200 by 100 at
// the origin and a canvas of 400 by 200, x 30 becomes 60. An unknown id gives an empty rectangle,
// which contains no point.
QRectF GraphCanvas::PlaceOf(const QString& id) const {
  if (!renderer_.isValid() || !renderer_.elementExists(id)) return {};
  const QRectF inside = renderer_.transformForElement(id).mapRect(renderer_.boundsOnElement(id));
  const QRectF view = renderer_.viewBoxF();
  if (view.width() <= 0 || view.height() <= 0) return {};
  const double sx = width() / view.width();
  const double sy = height() / view.height();
  return QRectF((inside.x() - view.x()) * sx, (inside.y() - view.y()) * sy, inside.width() * sx,
                inside.height() * sy);
}

// Tests bounding rectangles, not shapes; the first id in the list wins where they overlap.
QString GraphCanvas::ElementAt(const QPoint& at, const QStringList& ids) const {
  for (const QString& id : ids) {
    if (PlaceOf(id).contains(at)) return id;
  }
  return {};
}

void GraphCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  if (renderer_.isValid()) renderer_.render(&painter, QRectF(QPointF(0, 0), QSizeF(size())));
}

void GraphCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit clicked(event->position().toPoint());
}

DialogueGraphWindow::DialogueGraphWindow(Session& session, std::function<void(LineNumber)> test_from,
                                         QWidget* parent)
    : QWidget(parent, Qt::Window), session_(session), test_from_(std::move(test_from)) {
  setObjectName("dialoguegraph");
  setWindowTitle("Dialogue Graph");
  scroll_ = new QScrollArea(this);
  // Made without a parent because setWidget hands it to the scroll area, which then owns it.
  canvas_ = new GraphCanvas;
  scroll_->setWidget(canvas_);
  scroll_->setBackgroundRole(QPalette::Base);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll_);
  resize(640, 520);

  connect(canvas_, &GraphCanvas::clicked, this, [this](QPoint at) {
    const QString id = canvas_->ElementAt(at, line_ids_);
    if (id.isEmpty()) return;
    // Drops the leading "r": "r4" gives record index 4, which is checked against the library as it
    // is now.
    const int index = id.mid(1).toInt();
    if (index < 0 || index >= session_.dialogue_library().record_count()) return;
    test_from_(session_.dialogue_library().record(index).number);
  });
  // The graph follows the walk and the loads while the window is open.
  const auto refresh = [this] {
    if (isVisible()) RefreshShowingErrors();
  };
  subscriptions_.Add(session.dialogue_loaded, refresh);
  subscriptions_.Add(session.engine().npc_line().changed, refresh);
}

void DialogueGraphWindow::RefreshShowingErrors() {
  // An exception must not escape into Qt's event handling, so it ends here.
  try {
    Refresh();
  } catch (const std::exception& error) {
    session_.status.Set(std::string("Dialogue Graph: ") + error.what());
  }
}

void DialogueGraphWindow::showEvent(QShowEvent* event) {
  // Changes made while the window was hidden were skipped by the refresh callback, so the graph is
  // rebuilt here.
  RefreshShowingErrors();
  QWidget::showEvent(event);
}

void DialogueGraphWindow::Refresh() {
  DialogueLibrary& library = session_.dialogue_library();
  line_ids_.clear();
  if (library.record_count() == 0) {
    dot_.clear();
    canvas_->Load(QByteArray());
    return;
  }
  DialogueSource source;
  source.path = session_.last_dialogue_file();
  // Library order has to be kept: the node names below are built from the same indexes.
  for (RecordIndex i = 0; i < library.record_count(); ++i) source.records.push_back(library.record(i));
  if (!session_.engine().load_state().no_script) source.script = session_.game_script_library().script();
  const DialogueGraph graph(std::move(source));
  // Graphviz reads DOT as UTF-8 unless told otherwise.
  std::string dot = Cp1252ToUtf8(GraphDot(graph));
  // The additions go before the last brace, which closes the graph; labels may contain earlier
  // ones.
  const auto end = dot.rfind('}');
  if (end == std::string::npos) return;
  // Ids the SVG keeps, so a click finds its line; the presented line outlined.
  std::string extra;
  for (RecordIndex i = 0; i < library.record_count(); ++i) {
    if (!library.record(i).is_npc_line()) continue;
    const std::string id = "r" + std::to_string(i);
    extra += "  " + id + " [id=\"" + id + "\"];\n";
    line_ids_ << QString::fromStdString(id);
  }
  const RecordIndex presented = session_.engine().PresentedLineIndex();
  if (presented >= 0) extra += "  r" + std::to_string(presented) + " [penwidth=4, color=\"#1f6fd1\"];\n";
  // The options of that line whose conditions fail now, dashed.
  for (const BlockedOption& blocked : BlockedOptions(session_.engine(), library)) {
    extra += "  r" + std::to_string(blocked.index) + " [style=dashed, color=gray50, fontcolor=gray50];\n";
  }
  dot.insert(end, extra);
  // Stored before the layout, so dot() answers the new text even when Graphviz fails.
  dot_ = dot;
  canvas_->Load(LayOutAsSvg(dot_));
}

}  // namespace quorrin
