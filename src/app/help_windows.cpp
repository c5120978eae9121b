/*
 * Builds the two help windows: a read-only table filled from a static list of keys, and a text
 * browser that renders a Markdown guide. The key list is display text and binds nothing, so a
 * shortcut changed elsewhere in the program has to be changed here by hand. The table is filled
 * once, in its constructor. The guide window stays blank until Open() is called, and each call
 * reads the file again, finds the wanted heading and scrolls to it.
 */
#include "app/help_windows.h"

#include <QAbstractTextDocumentLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include "app/qt_text.h"
#include "platform/data_files.h"
#include "platform/files.h"

namespace quorrin {

const std::vector<KeyHelp>& ProgramKeys() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // for callers that hold it.
  static const std::vector<KeyHelp> keys{
      {"Ctrl+O", "File > Load DLG + SCR"},
      {"Ctrl+Shift+O", "File > Open DAT File"},
      {"Ctrl+Q", "File > Quit"},
      {"F5", "Begin Dialog Test"},
      {"1", "choose the first option listed (2 to 9: the others)"},
      {"Return", "answer the option selected in Player Choices"},
      {"Space", "answer the selected option while Player Choices has the focus"},
      {"Ctrl+Z", "Back: take the last choice back"},
      {"Ctrl + double click", "choose a blocked option anyway"},
      {"Esc", "close the tool window or the character editor that has the focus"},
      {"F1", "this list"},
      {"Alt + underlined letter", "open a menu, or run its command"},
  };
  return keys;
}

KeyboardWindow::KeyboardWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("keyboard");
  setWindowTitle("Keyboard");
  resize(520, 400);
  const auto& keys = ProgramKeys();
  table_ = new QTableWidget(static_cast<int>(keys.size()), 2, this);
  table_->setHorizontalHeaderLabels({"Key", "What it does"});
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  for (int row = 0; row < static_cast<int>(keys.size()); ++row) {
    const KeyHelp& key = keys[static_cast<std::size_t>(row)];
    // Key names in the words of the system the program runs on (Cmd on a Mac).
    const QKeySequence sequence(QString::fromLatin1(key.keys));
    // A text counts as one key sequence when it comes back from QKeySequence unchanged. "Ctrl+O"
    // does, and is shown in the system's own form; prose such as "Ctrl + double click" does not,
    // and is shown as written.
    const bool one_sequence = !sequence.isEmpty() && sequence.toString() == QString::fromLatin1(key.keys);
    table_->setItem(row, 0, new QTableWidgetItem(one_sequence ? sequence.toString(QKeySequence::NativeText)
                                                              : QString::fromLatin1(key.keys)));
    table_->setItem(row, 1, new QTableWidgetItem(QString::fromLatin1(key.what)));
  }
  table_->resizeColumnToContents(0);
  auto* close = new QPushButton("Close", this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table_);
  layout->addWidget(close, 0, Qt::AlignRight);
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  // A QShortcut answers in its whole window by default, so Esc closes this one whether the table
  // or the button has the focus.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &QWidget::close);
}

std::filesystem::path UserGuideFile() { return DataFolder() / "guide" / "README.md"; }

UserGuideWindow::UserGuideWindow(std::filesystem::path guide, QWidget* parent)
    : QWidget(parent, Qt::Window), guide_(std::move(guide)) {
  setObjectName("userguide");
  setWindowTitle("Quorrin User Guide");
  resize(760, 640);
  text_ = new QTextBrowser(this);
  text_->setOpenExternalLinks(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(text_);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &QWidget::close);
}

void UserGuideWindow::Open() {
  std::string markdown;
  try {
    markdown = ReadWholeFile(guide_);
  } catch (const std::exception&) {
    // The message takes the guide's place as the document, so a failed read still opens a window
    // that says which path was tried.
    markdown = "The user guide is not installed: " + PathText(guide_) +
               " is missing. The same text is the README of the program's sources.";
  }
  // Pictures are found beside the guide, as in the sources.
  text_->setSearchPaths({ToQt(PathText(guide_.parent_path()))});
  text_->setMarkdown(ToQt(markdown));
  // The desktop program's section first.
  QTextBlock section;
  // The search has to follow setMarkdown, which replaces the document and its blocks. The heading
  // must match in both level and exact text; if none does, as with the message above, section
  // stays invalid and the view starts at the top.
  for (QTextBlock block = text_->document()->begin(); block.isValid(); block = block.next()) {
    if (block.blockFormat().headingLevel() == 2 && block.text() == "The desktop program") {
      section = block;
      break;
    }
  }
  show();
  raise();
  text_->setTextCursor(section.isValid() ? QTextCursor(section) : QTextCursor(text_->document()));
  // The heading at the top of the view.
  const qreal top = section.isValid() ? text_->document()->documentLayout()->blockBoundingRect(section).top() : 0;
  // Read after show(), because a block's top depends on the width the text is wrapped to. The
  // scroll bar limits the value to its range, so a section near the end may sit lower than the top
  // edge.
  text_->verticalScrollBar()->setValue(static_cast<int>(top));
}

}  // namespace quorrin
