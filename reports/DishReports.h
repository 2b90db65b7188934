#pragma once
// The dish reports laid out on the banded report layer: the one-dish report
// (the current dish with its ingredients, price, total and the fourteen
// nutrients of the recipe), the dish labels (cards of 65.1 × 122.5 mm, six
// to an A4 landscape page) and the dish nutrition menu (JIS B5). They print
// what core/printing gathered; each document is made for one print or
// preview and dropped after it.
#include "core/printing/DishReportFacts.h"
#include "core/routines/Outcome.h"
#include "platform/report/Report.h"
#include "platform/report/ReportData.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace reports {

struct DishReportDocument {
  report::Report report;
  std::optional<report::RowsData> rows;
  std::vector<zelk::printing::DishLabel> labels;  // the labels, by detail row
};

// TForm_PrintCY: A4 portrait, margins 10 mm, the title once and the
// signature centred in the footer of every page.
std::unique_ptr<DishReportDocument> MakeOneDishReport(const zelk::printing::OneDishFacts& dish,
                                                      const QString& signature);

// TForm_PrintCYBQ1: one label per dish, two columns, the signature as the
// print job's name.
std::unique_ptr<DishReportDocument> MakeDishLabels(std::vector<zelk::printing::DishLabel> labels,
                                                   const zelk::printing::LabelSettings& settings,
                                                   const QString& signature);

struct DishMenuInput {
  QString title;
  QString date;
  QString fifthNutrient;  // "维生素C", "钙", "磷" or "铁"
  std::vector<zelk::printing::MenuRow> dishes;
  bool extraFoods = false;
  QString extraTitle;
  std::vector<zelk::printing::MenuRow> foods;
  bool textBlock = false;
  QString textTitle;
  QString text;  // the memo's lines
  int top = 10, bottom = 10, left = 10, right = 10;  // mm
};

// TForm_CYPrintEdit ("打印报表"): the marked dishes, then the extra foods
// and the text when they are chosen.
std::unique_ptr<DishReportDocument> MakeDishMenu(const DishMenuInput& input);

// Where a made report goes: the printer chosen in the print dialog, and the
// preview window. Tests put a PDF file in their place.
struct ReportOutput {
  ReportOutput();
  std::function<bool(report::Report&, QWidget*, QString* error)> print;
  std::function<void(report::Report&, QWidget*)> preview;
  // Prints or previews; a failed print gives its message.
  zelk::Outcome send(report::Report& r, bool previewIt, QWidget* parent) const;
};

}  // namespace reports
