#pragma once
// The print options window Form_Print ("打印选项"): the four day reports to
// choose from, the meal date of their headers, and print, preview and
// close. It is shown without being modal while the day window is disabled;
// every way of closing it gives the day window back. The logic is
// zelk::printing::PrintOptions; this window lays it out and makes the
// chosen report when it is printed or previewed.
#include "core/printing/PrintOptions.h"
#include "core/routines/Prompter.h"

#include <QDialog>
#include <QPointer>
#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ui {
class Dialogs;
}

namespace report {
class Report;
}

namespace reports {

struct DayReportDocument;

class PrintOptionsWindow : public QDialog {
  Q_OBJECT

 public:
  // The window has no parent: it stays usable while the day window is
  // disabled, and lies above it. It tells through `prompter`, which shows
  // `dialogs`; while it is shown, it is their parent window.
  PrintOptionsWindow(zelk::DayTables& day, const zelk::AppContext& ctx,
                     const zelk::MainWindowView& views, zelk::Prompter& prompter,
                     ui::Dialogs& dialogs, QWidget* mainWindow);
  ~PrintOptionsWindow() override;

  zelk::printing::PrintOptions& options() { return options_; }

  // The day window's print (N_Pring1) and preview (N_Pring2) items: set up
  // for the kind and shown; an empty day only gets the warning.
  bool openFor(zelk::printing::PrintKind kind);

  // How a made report goes out: to the printer chosen in the print dialog,
  // and into the preview window. Tests put a PDF file in their place.
  std::function<bool(report::Report&, QWidget*, QString* error)> printReport;
  std::function<void(report::Report&, QWidget*)> previewReport;

  // The report of the checked choice for the current tab, made after its
  // preparation ran again; null when it cannot be made (the message shown).
  std::unique_ptr<DayReportDocument> makeSelectedReport();

  // Handlers under the component names.
  void RadioButton1Click() { chooseClicked(zelk::printing::PrintChoice::IntakeList); }
  void RadioButton2Click() { chooseClicked(zelk::printing::PrintChoice::ReferencePercent); }
  void RadioButton3Click() { chooseClicked(zelk::printing::PrintChoice::FoodSources); }
  void RadioButton4Click() { chooseClicked(zelk::printing::PrintChoice::FoodGroups); }
  void RxSpeedButton2Click() { PrintSelectedReport(zelk::printing::PrintKind::Print); }
  void RxSpeedButton1Click() { PrintSelectedReport(zelk::printing::PrintKind::Preview); }
  void RxSpeedButton3Click() { close(); }
  void PrintSelectedReport(zelk::printing::PrintKind kind);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
 public:
  // Every way the window goes away (closed, hidden, also while minimised)
  // ends with the day window given back; minimising is no way of going.
  void setVisible(bool visible) override;

 protected:

 private:
  bool FormActivate() { return showChoices(); }
  // The choices offered for the current tab, the first one focused; false
  // when the results area could not be prepared for them (the message shown).
  bool showChoices();
  void chooseClicked(zelk::printing::PrintChoice choice);
  // The buttons and captions of printing or of the preview.
  void showFor(zelk::printing::PrintKind kind);
  // The day window disabled and the dialogs' parent this window, once per showing.
  void hold();
  void showChoice();
  // Gives the day window and the dialogs' parent back; runs once per showing.
  void finishClose();

  const zelk::AppContext& ctx_;
  zelk::Prompter& prompter_;
  ui::Dialogs& dialogs_;
  zelk::printing::PrintOptions options_;
  QPointer<QWidget> mainWindow_;
  QPointer<QWidget> dialogsParent_;  // the dialogs' parent while this window is shown
  bool holding_ = false;             // the day window is disabled by this window
  QLabel* dateLabel_;
  QLineEdit* dateEdit_;
  QLabel* dateNote_;
  QGroupBox* group_;
  QRadioButton* choices_[4];
  QPushButton* print_;
  QPushButton* preview_;
  QPushButton* quit_;
};

}  // namespace reports
