#pragma once
// One band of a report: the title printed once at the start, the page
// header and column header at the top of every page, the detail printed per
// data row, the summary after the last row and the page footer at the
// bottom of every page. Its before-print hook runs each time the band is
// about to print and may change its height, its items' texts and places, or
// leave this printing out; the report paginates with what the hook left.
#include "platform/report/Frame.h"
#include "platform/report/Label.h"
#include "platform/report/ReportImage.h"
#include "platform/report/Rule.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace report {

class Report;

enum class BandKind { Title, PageHeader, ColumnHeader, Detail, Summary, PageFooter };

struct PrintContext {
  int page = 1;   // from 1
  int row = -1;   // the data row of a detail band, else -1
};

class Band {
 public:
  using Hook = std::function<void(Band&, const PrintContext&)>;

  Band(BandKind kind, const Report* report) : kind_(kind), report_(report) {}
  Band(const Band&) = delete;
  Band& operator=(const Band&) = delete;

  BandKind kind() const { return kind_; }
  const Report* report() const { return report_; }

  double height() const { return height_; }
  void setHeight(double mm) { height_ = mm; }
  // The height it takes: its own, or more when a stretching label needs it.
  double layoutHeight() const;
  // Set by the report before any hook runs: the page's content width, or
  // one column's width for a multi-column detail band.
  double width() const { return width_; }
  void setWidth(double mm) { width_ = mm; }

  const std::optional<FontSpec>& font() const { return font_; }
  void setFont(const FontSpec& f) { font_ = f; }

  void setBeforePrint(Hook hook) { beforePrint_ = std::move(hook); }
  const Hook& beforePrint() const { return beforePrint_; }
  // Cleared by a hook to leave this one printing out; set again before
  // every hook call.
  bool willPrint() const { return willPrint_; }
  void setWillPrint(bool on) { willPrint_ = on; }

  Label& addLabel(const QString& name, double x, double y, const QString& text = QString());
  ReportImage& addImage(const QString& name, double x, double y, double width, double height);
  Rule& addRule(const QString& name, double x, double y, double length,
                Qt::Orientation orientation = Qt::Horizontal);
  Frame& addFrame(const QString& name, double x, double y, double width, double height);

  ReportItem* item(const QString& name) const;
  Label* label(const QString& name) const;
  const std::vector<std::unique_ptr<ReportItem>>& items() const { return items_; }

 private:
  template <class T>
  T& add(const QString& name, double x, double y);

  BandKind kind_;
  const Report* report_;
  double height_ = 0;
  double width_ = 0;
  std::optional<FontSpec> font_;
  Hook beforePrint_;
  bool willPrint_ = true;
  std::vector<std::unique_ptr<ReportItem>> items_;
};

}  // namespace report
