/*
 * Builds the program's main window and keeps its texts and size in step with the chosen interface
 * language and the screen. The constructor puts the saved settings into value holders, then
 * build_ui creates the widgets, ties most of them to those holders and leaves their translated
 * texts blank. apply_language fills those texts in, then and after each language choice by the
 * user, while load_qt_translations does the same for Qt's own texts. The widget pointers are
 * shared members, so a method that reads them may run only after build_ui.
 */
#include "ui/main_window.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/translation/target_languages.hpp"
#include "engine/translation/translation_client.hpp"
#include "ui/dialogs.hpp"
#include "ui/file_queue.hpp"
#include "ui/interface_texts.hpp"
#include "ui/theme.hpp"

namespace kotrel {

namespace {

// Stands only until apply_language, run later in the constructor, sets the title from the
// interface texts.
const QString WINDOW_TITLE = QStringLiteral("Kotrel SRT Translator");
// The widest text the progress label shows for any job that fits in memory.
const QString WIDEST_PROGRESS = QStringLiteral("100% (99999/99999)");
// Room the window manager's frame and title bar take around the window.
constexpr int FRAME_ALLOWANCE_W = 16;
// Qt's width(), height() and resize() leave the frame out, so fit_into and grow_for_content take
// this off the screen's height before comparing it with the window's.
constexpr int FRAME_ALLOWANCE_H = 48;

QString qtext(const std::string& utf8) {
  return QString::fromStdString(utf8);
}

// The icon compiled into the program, so it shows whatever the working folder and wherever the
// program is installed. Its sizes go in smallest first: on X11 the window gets the sizes up to the
// first one past the display's request limit, which 256x256 alone passes (icon.ico lists that
// size first, so with it no icon showed at all).
QIcon program_icon() {
  // The folder names carry the sizes: the part before the 'x' is the side, so "48x48" gives 48. A
  // folder added to the resources in that form is picked up without a change here.
  const QDir sizes(QStringLiteral(":/icon/hicolor"));
  QList<int> sides;
  for (const QString& name : sizes.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    sides.append(name.section(u'x', 0, 0).toInt());
  // The sort is by number, because the listing comes by name, where "128x128" stands before
  // "16x16" and would break the smallest-first order the icon needs.
  std::sort(sides.begin(), sides.end());
  QIcon icon;
  for (int side : sides)
    icon.addFile(sizes.filePath(QStringLiteral("%1x%1/kotrel-srt-translator.png").arg(side)));
  return icon;
}

}  // namespace

// Loads the settings, fills the holders from them, then builds the window from the holders. The
// setup calls at the end depend on each other's results, so their order matters.
SRTTranslatorApp::SRTTranslatorApp(std::shared_ptr<const TranslationClientProvider> provider,
                                   std::shared_ptr<const TargetCatalogue> target_languages,
                                   std::shared_ptr<Dialogs> dialogs, std::string settings_path,
                                   std::chrono::milliseconds batch_pause, QWidget* parent)
    : QMainWindow(parent),
      provider_(std::move(provider)),
      target_languages_(std::move(target_languages)),
      dialogs_(std::move(dialogs)),
      settings_path_(std::move(settings_path)),
      batch_pause_(batch_pause) {
  // Reads the member, not the parameter: `settings_path` has been moved from by the initializer
  // list above.
  saved_cfg = load_config(settings_path_);
  setWindowTitle(WINDOW_TITLE);
  resize(820, 720);
  setMinimumSize(720, 580);

  setWindowIcon(program_icon());

  // The palette is assigned by the members' initializers, before any widget exists.
  QPalette window_palette = palette();
  // Only the Window role changes here. scroll_bar_palette() later starts from this palette, so the
  // colour has to be set before build_ui asks for it.
  window_palette.setColor(QPalette::Window, QColor(BG_MAIN));
  setPalette(window_palette);
  setAutoFillBackground(true);

  // Works out the starting choices from the saved settings and the target catalogue. Everything
  // set below comes from `first`, apart from the two paths, which start empty.
  const Settings first = initial_choices(saved_cfg, *target_languages_);
  input_var.set(QString());
  output_var.set(QString());
  current_lang.set(qtext(first.language));
  target_lang_var.set(qtext(first.target_lang));
  opt_num4.set(first.opt_num4);
  opt_num3.set(first.opt_num3);
  opt_num2.set(first.opt_num2);
  opt_clean.set(first.opt_clean);
  opt_keep_lines.set(first.opt_keep_lines);
  opt_bilingual.set(first.opt_bilingual);
  opt_sentences.set(first.opt_sentences);
  // The name style is stored as a value but shown as one checkbox: ticked for NAME_STYLE_MEDIA,
  // unticked for anything else.
  opt_media_names.set(first.name_style == NAME_STYLE_MEDIA);
  // The source language has no holder of its own. Its label is kept here until build_ui can look
  // it up among the items of cb_source_lang.
  first_source_label_ = first.source_lang;

  // Added after the holders have their first values, so the empty path set above does not reach
  // on_input_change while the widgets it may need do not exist yet.
  input_var.add_watcher([this] { on_input_change(); });

  // build_ui has to come before apply_language, which writes to the labels, buttons and file queue
  // without checking for null. load_qt_translations needs only current_lang, so it can come last.
  setup_styles();
  build_ui();
  apply_language();
  attach_job_controller();
  accept_file_drops();
  load_qt_translations();
  // The close request reaches on_close through closeEvent.
}

SRTTranslatorApp::~SRTTranslatorApp() = default;

// Sets the program's style with its theme colours, then a style sheet on the window that its child
// widgets inherit. Widgets with a style sheet of their own, such as queue_view, add to it.
void SRTTranslatorApp::setup_styles() {
  install_theme_style(QColor(COMBO_EDGE), QColor(FG_DIM), QColor(BG_INPUT), QColor(ACCENT_GREEN));

  // Each arg call fills the lowest-numbered markers still left: the first one, with nine colours,
  // takes %1 to %9 and the second takes %10 to %12. A colour added in the middle shifts all that
  // follow. The two kotrel_state rules match a dynamic property, which Qt looks at when it
  // polishes the widget, so a change of that property shows only after the bar is polished again.
  setStyleSheet(QStringLiteral(R"(
QProgressBar { background-color: %1; border: 1px solid %2; color: %5; text-align: center; }
QProgressBar::chunk { background-color: %3; border: 1px solid %3; }
QProgressBar[kotrel_state="failed"]::chunk { background-color: %11; border: 1px solid %11; }
QProgressBar[kotrel_state="stopped"]::chunk { background-color: %12; border: 1px solid %12; }
QCheckBox { background-color: %4; color: %5; outline: none; spacing: 6px; }
QCheckBox:hover { background-color: %4; color: %6; }
QComboBox { background-color: %7; color: %8; border: 1px solid %9; padding: 2px 6px; }
QComboBox:on { background-color: %7; }
QComboBox QAbstractItemView { background-color: %7; color: %8; border: 1px solid %9;
  selection-background-color: %10; selection-color: %8; outline: none; }
)")
                    .arg(BG_INPUT, BG_MAIN, ACCENT_GREEN, BG_OPT_CARD, FG_TEXT, ACCENT_CYAN,
                         COMBO_BG, COMBO_FG, COMBO_EDGE)
                    .arg(BTN_HOVER, STOP_BG, BTN_HOVER));
}

// Creates every widget once, from top to bottom, and stores those needed later in members. Qt's
// default Tab order is the order of creation, so moving a block also changes how the keyboard
// walks through the window. Most labels and buttons are made without text, which apply_language
// supplies.
void SRTTranslatorApp::build_ui() {
  const QFont label_bold = ui_font(10, true);

  // Below the height the widgets need (a small screen, a long interface language, more options)
  // the window's content scrolls instead of squeezing the widgets over each other; above it the
  // scroll area is invisible.
  auto* main_scroll = new QScrollArea(this);
  main_scroll->setObjectName(QStringLiteral("main_scroll"));
  main_scroll->setFrameShape(QFrame::NoFrame);
  // The scroll area stretches main_frame to its own size when there is room, which is what lets
  // the stretch factors of main_layout work. Without it the frame would stay at its size hint.
  main_scroll->setWidgetResizable(true);
  main_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  main_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // grow_for_content casts the central widget back to a QScrollArea and uses the result unchecked,
  // so the central widget has to remain this scroll area.
  setCentralWidget(main_scroll);
  auto* main_frame = make_frame(main_scroll, QStringLiteral("main_frame"), BG_MAIN);
  main_scroll->setWidget(main_frame);
  auto* main_layout = new QVBoxLayout(main_frame);
  main_layout->setContentsMargins(22, 16, 22, 16);
  main_layout->setSpacing(0);

  // Header row: title at the left, the language box at the right.
  auto* header_frame = make_frame(main_frame, QStringLiteral("header_frame"), BG_MAIN);
  auto* header_layout = new QHBoxLayout(header_frame);
  header_layout->setContentsMargins(0, 0, 0, 0);
  header_layout->setSpacing(0);
  main_layout->addWidget(header_frame);
  main_layout->addSpacing(14);

  lbl_header = make_label(header_frame, QStringLiteral("lbl_header"), ui_font(16, true),
                          ACCENT_BLUE, BG_MAIN);
  header_layout->addWidget(lbl_header, 0, Qt::AlignLeft | Qt::AlignVCenter);
  header_layout->addStretch(1);

  auto* lang_frame = make_frame(header_frame, QStringLiteral("lang_frame"), LANG_BOX_BG,
                                QStringLiteral("border: 1px outset %1;").arg(LANG_BOX_BG));
  auto* lang_layout = new QHBoxLayout(lang_frame);
  lang_layout->setContentsMargins(8, 4, 8, 4);
  lang_layout->setSpacing(0);
  header_layout->addWidget(lang_frame, 0, Qt::AlignRight | Qt::AlignVCenter);

  lbl_lang =
      make_label(lang_frame, QStringLiteral("lbl_lang"), label_bold, LANG_LABEL_FG, LANG_BOX_BG);
  lang_layout->addWidget(lbl_lang);
  lang_layout->addSpacing(6);
  cb_lang = make_combo(lang_frame, QStringLiteral("cb_lang"), 10);
  for (const auto& name : INTERFACE_LANGUAGES) cb_lang->addItem(qtext(name));
  current_lang.bind(cb_lang);
  // `activated` comes only from a choice by the user, not from a change of index in code, so
  // setting the language in the constructor does not run this. Both kinds of text are changed
  // together: the program's own and Qt's.
  connect(cb_lang, &QComboBox::activated, this, [this] {
    apply_language();
    load_qt_translations();
  });
  lang_layout->addWidget(cb_lang);

  // The card with the paths, the target language and the options, one widget under the other.
  auto* card_frame = make_frame(main_frame, QStringLiteral("card_frame"), BG_CARD,
                                QStringLiteral("border: 1px groove %1;").arg(BTN_HOVER));
  auto* card_layout = new QVBoxLayout(card_frame);
  card_layout->setContentsMargins(16, 16, 16, 16);
  card_layout->setSpacing(0);
  main_layout->addWidget(card_frame);
  main_layout->addSpacing(14);

  const QFont browse_font = ui_font(9, true);
  const QString browse_padding = QStringLiteral("4px 12px");

  // A path row of the card: the entry, which takes the extra width, then its browse button.
  auto add_path_row = [&](const QString& row_name, const QString& entry_name, TextVar& holder,
                          const QString& button_name, void (SRTTranslatorApp::*browse)(),
                          int spacing_after, QLineEdit*& entry, QPushButton*& button) {
    // The lambda is called only inside build_ui, so it may capture the layouts and fonts by
    // reference. `entry` and `button` are references to the member pointers, which is how the new
    // widgets reach them.
    auto* row = make_frame(card_frame, row_name, BG_CARD);
    auto* row_layout = new QHBoxLayout(row);
    row_layout->setContentsMargins(0, 0, 0, 0);
    row_layout->setSpacing(0);
    card_layout->addWidget(row);
    card_layout->addSpacing(spacing_after);

    entry = make_entry(row, entry_name, FG_TEXT, BG_INPUT);
    holder.bind(entry);
    // Enter in a path field is a press of START (while it can be pressed).
    connect(entry, &QLineEdit::returnPressed, this, [this] {
      // btn_start is created further down, after both path rows. That is fine because the handler
      // captures only `this` and reads the pointer when Enter is pressed.
      if (btn_start->isEnabled()) start_processing();
    });
    row_layout->addWidget(entry, 1);
    row_layout->addSpacing(12);
    button =
        make_button(row, button_name, browse_font, ACCENT_CYAN, BTN_BG, BTN_HOVER, browse_padding);
    // `browse` is captured by value, since the parameter is gone long before the button is
    // clicked.
    connect(button, &QPushButton::clicked, this, [this, browse] { (this->*browse)(); });
    row_layout->addWidget(button);
    add_hover_effect(button, BTN_BG, BTN_HOVER);
  };

  // A title line of the card, left-aligned, with its gap to what it labels.
  auto add_card_label = [&](const QString& name, const QString& fg, int spacing_after) {
    // The label starts without text and is returned so that the caller can store it in the member
    // apply_language writes to.
    QLabel* label = make_label(card_frame, name, label_bold, fg, BG_CARD);
    card_layout->addWidget(label, 0, Qt::AlignLeft);
    card_layout->addSpacing(spacing_after);
    return label;
  };

  lbl_input = add_card_label(QStringLiteral("lbl_input"), FG_TEXT, 5);

  add_path_row(QStringLiteral("row_input"), QStringLiteral("entry_input"), input_var,
               QStringLiteral("btn_browse_in"), &SRTTranslatorApp::browse_input, 12, entry_input,
               btn_browse_in);

  lbl_target_lang = add_card_label(QStringLiteral("lbl_target_lang"), ACCENT_CYAN, 5);

  auto* row_target_lang = make_frame(card_frame, QStringLiteral("row_target_lang"), BG_CARD);
  auto* row_target_layout = new QHBoxLayout(row_target_lang);
  row_target_layout->setContentsMargins(0, 0, 0, 0);
  row_target_layout->setSpacing(0);
  card_layout->addWidget(row_target_lang, 0, Qt::AlignLeft);
  card_layout->addSpacing(12);

  cb_target_lang = make_combo(row_target_lang, QStringLiteral("cb_target_lang"), 32);
  // The items are the catalogue's labels, and target_lang_var holds the chosen label as text
  // rather than an index.
  for (const auto& entry : target_languages_->entries())
    cb_target_lang->addItem(qtext(entry.label));
  target_lang_var.bind(cb_target_lang);
  connect(cb_target_lang, &QComboBox::activated, this, [this] { on_target_lang_change(); });
  row_target_layout->addWidget(cb_target_lang);

  // The source language beside the target: "Automatic" first, then the same languages.
  row_target_layout->addSpacing(16);
  lbl_source_lang = make_label(row_target_lang, QStringLiteral("lbl_source_lang"), label_bold,
                               ACCENT_CYAN, BG_CARD);
  row_target_layout->addWidget(lbl_source_lang);
  row_target_layout->addSpacing(6);
  cb_source_lang = make_combo(row_target_lang, QStringLiteral("cb_source_lang"), 14);
  // Keeps index 0 for "Automatic", so catalogue entry n, counted from 0, sits at index n + 1.
  // apply_language rewrites the text of item 0, and source_label() relies on this position.
  cb_source_lang->addItem(QString());  // "Automatic", in the interface language
  for (const auto& entry : target_languages_->entries())
    cb_source_lang->addItem(qtext(entry.label));
  // findText gives -1 for a label the catalogue does not have. That case and an empty saved label
  // both fall back to index 0, "Automatic"; the label of the third catalogue entry selects index
  // 3.
  const int saved_source = cb_source_lang->findText(qtext(first_source_label_));
  cb_source_lang->setCurrentIndex(first_source_label_.empty() || saved_source < 0 ? 0
                                                                                  : saved_source);
  row_target_layout->addWidget(cb_source_lang);

  lbl_output = add_card_label(QStringLiteral("lbl_output"), FG_TEXT, 5);

  add_path_row(QStringLiteral("row_output"), QStringLiteral("entry_output"), output_var,
               QStringLiteral("btn_browse_out"), &SRTTranslatorApp::browse_output, 14, entry_output,
               btn_browse_out);

  lbl_options_title = add_card_label(QStringLiteral("lbl_options_title"), ACCENT_GREEN, 6);

  opt_card_frame = make_frame(card_frame, QStringLiteral("opt_card_frame"), BG_OPT_CARD,
                              QStringLiteral("border: 1px ridge %1;").arg(BTN_HOVER));
  auto* opt_layout = new QVBoxLayout(opt_card_frame);
  opt_layout->setContentsMargins(16, 12, 16, 12);
  opt_layout->setSpacing(0);
  card_layout->addWidget(opt_card_frame);

  const QFont check_font = ui_font(10, false);
  // The two arrays go in pairs by position: opt_num4 with cb1, opt_num3 with cb2, opt_num2 with
  // cb3, opt_clean with cb4. apply_language gives the boxes their texts in the same pairing, so a
  // change of order has to be made in both places, and a new box also needs the loop's count
  // raised.
  BoolVar* holders[] = {&opt_num4, &opt_num3, &opt_num2, &opt_clean};
  QCheckBox** boxes[] = {&cb1, &cb2, &cb3, &cb4};
  for (int i = 0; i < 4; ++i) {
    auto* box = new QCheckBox(opt_card_frame);
    box->setObjectName(QStringLiteral("cb%1").arg(i + 1));
    box->setFont(check_font);
    holders[i]->bind(box);
    opt_layout->addSpacing(4);
    opt_layout->addWidget(box, 0, Qt::AlignLeft);
    opt_layout->addSpacing(4);
    *boxes[i] = box;
  }

  // The translation options, in a group of their own under the number options.
  card_layout->addSpacing(4);
  lbl_translation_options =
      add_card_label(QStringLiteral("lbl_translation_options"), ACCENT_GREEN, 6);
  trans_card_frame = make_frame(card_frame, QStringLiteral("trans_card_frame"), BG_OPT_CARD,
                                QStringLiteral("border: 1px ridge %1;").arg(BTN_HOVER));
  auto* trans_layout = new QGridLayout(trans_card_frame);
  trans_layout->setContentsMargins(16, 8, 16, 8);
  trans_layout->setHorizontalSpacing(16);
  trans_layout->setVerticalSpacing(8);
  card_layout->addWidget(trans_card_frame);
  // Keeps a box's object name, its holder and the member that receives it in one row, so the three
  // cannot get out of step.
  struct TranslationBox {
    const char* name;
    BoolVar* holder;
    QCheckBox** box;
  };
  const TranslationBox translation_boxes[] = {
      {"cb_keep_lines", &opt_keep_lines, &cb_keep_lines},
      {"cb_bilingual", &opt_bilingual, &cb_bilingual},
      {"cb_sentences", &opt_sentences, &cb_sentences},
      {"cb_media_names", &opt_media_names, &cb_media_names},
  };
  for (int i = 0; i < 4; ++i) {
    auto* box = new QCheckBox(trans_card_frame);
    box->setObjectName(QString::fromLatin1(translation_boxes[i].name));
    box->setFont(check_font);
    translation_boxes[i].holder->bind(box);
    // Fills a grid of two columns row by row: boxes 0 and 1 go to row 0, boxes 2 and 3 to row 1,
    // so cb_sentences (i = 2) lands at row 1, column 0.
    trans_layout->addWidget(box, i / 2, i % 2, Qt::AlignLeft);
    *translation_boxes[i].box = box;
  }
  // The output name follows the name style at once.
  connect(cb_media_names, &QCheckBox::clicked, this, [this] { on_input_change(); });

  // The enabled state of this button also tells whether a start is possible: Enter in a path field
  // checks it, and apply_language picks the "running" text while it is disabled.
  btn_start = make_button(main_frame, QStringLiteral("btn_start"), ui_font(12, true), START_FG,
                          ACCENT_GREEN, ACCENT_GREEN_HOVER, QStringLiteral("10px 8px"));
  connect(btn_start, &QPushButton::clicked, this, [this] { start_processing(); });
  main_layout->addWidget(btn_start);
  main_layout->addSpacing(12);
  add_hover_effect(btn_start, ACCENT_GREEN, ACCENT_GREEN_HOVER);

  auto* progress_frame = make_frame(main_frame, QStringLiteral("progress_frame"), BG_MAIN);
  auto* progress_layout = new QHBoxLayout(progress_frame);
  progress_layout->setContentsMargins(0, 0, 0, 0);
  progress_layout->setSpacing(0);
  main_layout->addWidget(progress_frame);
  main_layout->addSpacing(10);

  progress_bar = new QProgressBar(progress_frame);
  progress_bar->setObjectName(QStringLiteral("progress_bar"));
  progress_bar->setOrientation(Qt::Horizontal);
  // The bar counts whole percents. Its own text is switched off below because lbl_progress shows
  // the figures beside it.
  progress_bar->setRange(0, 100);
  progress_bar->setValue(0);
  progress_bar->setTextVisible(false);
  progress_bar->setFixedHeight(15 + 2 * 3);
  progress_layout->addWidget(progress_bar, 1);
  progress_layout->addSpacing(10);

  const QFont progress_font = ui_font(9, true);
  lbl_progress =
      make_label(progress_frame, QStringLiteral("lbl_progress"), progress_font, FG_TEXT, BG_MAIN);
  lbl_progress->setAlignment(Qt::AlignCenter);
  // Fifteen average characters, or the widest count when the font's digits are wider than that.
  const QFontMetrics progress_metrics(progress_font);
  // A fixed width keeps the bar from changing length as the count grows. For example, an average
  // character of 6 pixels gives 90; if the widest text measures 104, then 104 + 8 = 112 is larger
  // and is used.
  lbl_progress->setFixedWidth(std::max(progress_metrics.averageCharWidth() * 15,
                                       progress_metrics.horizontalAdvance(WIDEST_PROGRESS) + 8));
  lbl_progress->setText(QStringLiteral("0%"));
  progress_layout->addWidget(lbl_progress);

  btn_stop = make_button(progress_frame, QStringLiteral("btn_stop"), progress_font, START_FG,
                         STOP_BG, STOP_HOVER, QStringLiteral("3px 12px"));
  connect(btn_stop, &QPushButton::clicked, this, [this] { stop_processing(); });
  progress_layout->addSpacing(10);
  progress_layout->addWidget(btn_stop);
  add_hover_effect(btn_stop, STOP_BG, STOP_HOVER);
  // A hidden button takes no room in the layout, so the bar gets its width. The 10 pixels of
  // spacing before it stay.
  btn_stop->hide();

  // The queue of files, between the progress row and the log; hidden for a single file.
  queue_frame_ = make_frame(main_frame, QStringLiteral("queue_frame"), BG_MAIN);
  auto* queue_layout = new QVBoxLayout(queue_frame_);
  // The gap below the list is a margin inside the frame, not a spacing in main_layout, so it
  // disappears with the frame when the queue is hidden.
  queue_layout->setContentsMargins(0, 0, 0, 10);
  // A view does not own its model, so the window is the parent here. The queue has to exist before
  // apply_language, which passes it the language.
  file_queue_ = new FileQueue(this);
  file_queue_->setObjectName(QStringLiteral("file_queue"));
  queue_view = new QTreeView(queue_frame_);
  queue_view->setObjectName(QStringLiteral("queue_view"));
  // Set before the header is configured below: the header has sections only once a model supplies
  // columns, and a resize mode can be given only to an existing section.
  queue_view->setModel(file_queue_);
  queue_view->setRootIsDecorated(false);
  // Lets the view measure one row and use that height for the rest, which holds only while the
  // rows are equally high.
  queue_view->setUniformRowHeights(true);
  queue_view->setSelectionMode(QAbstractItemView::NoSelection);
  queue_view->setFocusPolicy(Qt::NoFocus);
  queue_view->setFont(ui_font(9, false));
  queue_view->setStyleSheet(
      QStringLiteral("#queue_view { color: %1; background-color: %2; border: none; }"
                     "QHeaderView::section { color: %1; background-color: %3; border: none;"
                     " padding: 2px 6px; font-weight: bold; }")
          .arg(FG_TEXT, BG_INPUT, BG_CARD));
  // Stretching the last section would override the resize mode given to it. With it off, the input
  // and output columns share the spare width and the state column is as wide as its contents.
  queue_view->header()->setStretchLastSection(false);
  queue_view->header()->setSectionResizeMode(FileQueue::INPUT_COLUMN, QHeaderView::Stretch);
  queue_view->header()->setSectionResizeMode(FileQueue::OUTPUT_COLUMN, QHeaderView::Stretch);
  queue_view->header()->setSectionResizeMode(FileQueue::STATE_COLUMN,
                                             QHeaderView::ResizeToContents);
  // At least a header and three files; with more height the list and the log share it.
  queue_view->setMinimumHeight(QFontMetrics(queue_view->font()).height() * 6);
  queue_view->verticalScrollBar()->setPalette(scroll_bar_palette());
  queue_layout->addWidget(queue_view);
  main_layout->addWidget(queue_frame_, 1);
  queue_frame_->hide();

  lbl_log = make_label(main_frame, QStringLiteral("lbl_log"), ui_font(9, true), FG_TEXT, BG_MAIN);
  main_layout->addWidget(lbl_log, 0, Qt::AlignLeft);
  main_layout->addSpacing(5);

  log_box = new QPlainTextEdit(main_frame);
  log_box->setFont(log_font(9));
  paint(log_box, QStringLiteral("log_box"),
        QStringLiteral("color: %1; background-color: %2; border: none;").arg(FG_TEXT, BG_INPUT));
  log_box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // Breaks at word boundaries where it can and inside a word where it must, so a long path without
  // spaces still fits the width instead of running out of view.
  log_box->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  // With the bar always present the text width does not change when the log grows past one page,
  // so the lines already shown are not wrapped anew.
  log_box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  log_box->verticalScrollBar()->setPalette(scroll_bar_palette());
  main_scroll->verticalScrollBar()->setPalette(scroll_bar_palette());
  main_scroll->horizontalScrollBar()->setPalette(scroll_bar_palette());
  // The log only grows at its end; no undo history is needed for it.
  log_box->setUndoRedoEnabled(false);
  // Stretch 2 against the queue's 1: with the queue shown the log gets about twice its height, as
  // far as the minimum heights allow. With the queue hidden the log takes all the spare height.
  main_layout->addWidget(log_box, 2);
}

// Starts from the window's current palette and replaces four roles, so the scroll bars match the
// dark input fields and buttons rather than the window's background. It returns a copy and leaves
// the window's own palette alone.
QPalette SRTTranslatorApp::scroll_bar_palette() const {
  QPalette bar_palette = palette();
  bar_palette.setColor(QPalette::Window, QColor(BG_INPUT));
  bar_palette.setColor(QPalette::Button, QColor(BTN_BG));
  bar_palette.setColor(QPalette::ButtonText, QColor(FG_TEXT));
  bar_palette.setColor(QPalette::Base, QColor(BG_INPUT));
  return bar_palette;
}

// Makes the window taller when its content needs it, but not past the screen, and never makes it
// smaller. The width stays as it is.
void SRTTranslatorApp::grow_for_content() {
  const QScreen* shown_on = screen();
  if (shown_on == nullptr) return;
  const auto* scroll = qobject_cast<const QScrollArea*>(centralWidget());
  const int needed = scroll->widget()->sizeHint().height();
  // With 1080 pixels available, room is 1032, so a window 720 high whose content needs 900 grows
  // to 900. With 768 available, room is 720 and it stays at 720 and scrolls. A window already
  // higher than room keeps its height, because the limit is the larger of the two.
  const int room = shown_on->availableGeometry().height() - FRAME_ALLOWANCE_H;
  if (height() < needed) resize(width(), std::min(needed, std::max(room, height())));
}

void SRTTranslatorApp::add_hover_effect(QPushButton* widget, const QString& normal_bg,
                                        const QString& hover_bg) {
  add_hover_colors(widget, normal_bg, hover_bg);
}

// Writes every translated text again from the current language. It runs once after build_ui and
// again at each choice in cb_lang, so a new widget with a translated text needs a line here to get
// one at all.
void SRTTranslatorApp::apply_language() {
  // Kept in a named variable because `lang` is a view, which does not own its characters and may
  // point into this string. A temporary in its place could leave the view dangling while `t` still
  // uses it.
  const std::string language = current_lang.get().toStdString();
  const std::string_view lang = effective_language(language);
  auto t = [lang](const char* key) { return qtext(ui_text(lang, key)); };
  setWindowTitle(t("title"));
  lbl_header->setText(t("header"));
  lbl_lang->setText(t("lang_label"));
  lbl_input->setText(t("lbl_input"));
  set_button_text(btn_browse_in, t("btn_browse_in"));
  lbl_target_lang->setText(t("lbl_target_lang"));
  lbl_output->setText(t("lbl_output"));
  set_button_text(btn_browse_out, t("btn_browse_out"));
  lbl_options_title->setText(t("lbl_options_title"));
  set_button_text(cb1, t("opt_num4"));
  set_button_text(cb2, t("opt_num3"));
  set_button_text(cb3, t("opt_num2"));
  set_button_text(cb4, t("opt_clean"));
  lbl_translation_options->setText(t("lbl_translation_options"));
  set_button_text(cb_keep_lines, t("opt_keep_lines"));
  set_button_text(cb_bilingual, t("opt_bilingual"));
  set_button_text(cb_sentences, t("opt_sentences"));
  set_button_text(cb_media_names, t("opt_media_names"));
  lbl_source_lang->setText(t("lbl_source_lang"));
  // Changes the text of the item in place, so the selected source language stays selected.
  cb_source_lang->setItemText(0, t("source_auto"));
  // A language change during a job has to keep the "running" text, and the button's disabled state
  // is what tells that here.
  set_button_text(btn_start, t(btn_start->isEnabled() ? "btn_start" : "btn_start_running"));
  lbl_log->setText(t("lbl_log"));
  set_button_text(btn_stop, t("btn_stop"));
  // A string_view need not end in a null character, so the length is passed along with the
  // pointer.
  file_queue_->set_language(QString::fromUtf8(lang.data(), static_cast<qsizetype>(lang.size())));
}

// Finds the file with Qt's own texts for a locale: "zh_CN" looks for qtbase_zh_CN.qm, first in the
// translations folder beside the program, then in the one of the Qt installation. The result is
// empty when neither has it.
QString qt_translation_file(const QString& locale) {
  const QString name = QStringLiteral("qtbase_%1.qm").arg(locale);
  for (const QString& folder :
       {QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
        QLibraryInfo::path(QLibraryInfo::TranslationsPath)}) {
    const QString file = folder + QLatin1Char('/') + name;
    if (QFileInfo::exists(file)) return file;
  }
  return {};
}

// Brings the installed Qt translator in line with the current language. An empty locale means that
// none is wanted. At most one translator is held in qt_translator_, and its object name is the
// locale it was loaded for.
void SRTTranslatorApp::load_qt_translations() {
  // Debian ships Qt's own texts for Chinese (qt6-translations-l10n) but none for Vietnamese.
  const QString locale =
      current_lang.get() == QStringLiteral("China") ? QStringLiteral("zh_CN") : QString();
  // Choosing the same language again ends here, as does, on the next line, a choice that needs no
  // translator while none is installed. Going from "China" to another language passes both checks,
  // removes the translator and stops at the empty locale below.
  if (qt_translator_ != nullptr && qt_translator_->objectName() == locale) return;
  if (qt_translator_ == nullptr && locale.isEmpty()) return;
  if (qt_translator_ != nullptr) {
    QCoreApplication::removeTranslator(qt_translator_);
    delete qt_translator_;
    // Cleared at once, because the returns below may leave without a new translator and the next
    // call tests this pointer.
    qt_translator_ = nullptr;
  }
  if (locale.isEmpty()) return;
  const QString file = qt_translation_file(locale);
  auto* translator = new QTranslator(this);
  // On failure qt_translator_ stays null, so the next choice of this language tries to load the
  // file again.
  if (file.isEmpty() || !translator->load(file)) {
    delete translator;  // not installed: Qt's texts stay English
    return;
  }
  // The name is what the first check of this method compares with, so without it every later
  // choice of this language would load the file anew.
  translator->setObjectName(locale);
  QCoreApplication::installTranslator(translator);
  qt_translator_ = translator;
}

// Shrinks the window to the given screen area and centres it there. A window that already fits in
// both directions keeps its size and position.
void SRTTranslatorApp::fit_into(const QRect& available) {
  const QSize room(available.width() - FRAME_ALLOWANCE_W, available.height() - FRAME_ALLOWANCE_H);
  if (room.width() >= width() && room.height() >= height()) return;
  // A screen smaller than the minimum lowers the minimum too: the whole window stays reachable.
  setMinimumSize(minimumSize().boundedTo(room));
  // Comes after the minimum is lowered, since Qt does not resize a window below its minimum. On
  // 1024x600, room is 1008x552, so a window of 820x720 becomes 820x552.
  resize(size().boundedTo(room));
  // Centres the window with its frame: in that example the left offset is (1024 - 16 - 820) / 2 =
  // 94 and the top offset (600 - 48 - 552) / 2 = 0.
  move(available.left() + (available.width() - FRAME_ALLOWANCE_W - width()) / 2,
       available.top() + (available.height() - FRAME_ALLOWANCE_H - height()) / 2);
}

// Returns the catalogue label of the source language, or an empty string for "Automatic" and for
// no selection (index -1). The text of item 0 is not returned because it changes with the
// interface language; an empty label is also what build_ui takes as "Automatic".
std::string SRTTranslatorApp::source_label() const {
  return cb_source_lang->currentIndex() <= 0 ? std::string()
                                             : cb_source_lang->currentText().toStdString();
}

// Looks up one interface text as apply_language does, reading the language afresh at each call, so
// a text fetched earlier does not follow a later change of language.
QString SRTTranslatorApp::text(const char* key) const {
  const std::string language = current_lang.get().toStdString();
  return qtext(ui_text(effective_language(language), key));
}

}  // namespace kotrel
