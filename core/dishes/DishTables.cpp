#include "core/dishes/DishTables.h"

#include "core/dishes/DishTexts.h"
#include "core/tables/DayFields.h"
#include "core/tables/Nutrients.h"
#include "core/tables/TableLayouts.h"
#include "platform/table/Table.h"
#include "platform/table/TableCopy.h"

#include <optional>
#include <utility>
#include <vector>

namespace zelk::dishes {
namespace {

using db::FieldType;

const db::FieldDef* find(const db::FieldDefs& fields, const QString& name) {
  for (const db::FieldDef& f : fields)
    if (f.name.compare(name, Qt::CaseInsensitive) == 0) return &f;
  return nullptr;
}

bool isText(FieldType t) { return t == FieldType::String || t == FieldType::Memo; }
bool isNumber(FieldType t) {
  return t == FieldType::Float || t == FieldType::Integer || t == FieldType::Boolean;
}
bool sameKind(FieldType a, FieldType b) {
  return a == b || (isText(a) && isText(b)) || (isNumber(a) && isNumber(b));
}

// Every field of the layout is there with a value of its kind.
bool hasLayout(const db::FieldDefs& fields, const db::FieldDefs& layout,
               const QStringList& optional = {}) {
  for (const db::FieldDef& want : layout) {
    const db::FieldDef* have = find(fields, want.name);
    if (!have) {
      if (optional.contains(want.name)) continue;
      return false;
    }
    if (!sameKind(have->type, want.type)) return false;
  }
  return true;
}

// The fields a table of an old layout must carry for its rows to mean
// anything; the others are read when present.
bool hasKeys(const db::FieldDefs& fields, const QStringList& keys) {
  for (const QString& k : keys) {
    const db::FieldDef* f = find(fields, k);
    if (!f || !isText(f->type)) return false;
  }
  return true;
}

// Old position i of the 28-value layout is kept in Y<i+1>, two digits, or
// without the leading zero in some older tables.
int oldNutrientColumn(const db::Table& t, int oldIndex) {
  const int i = t.fieldIndex(QStringLiteral("Y%1").arg(oldIndex + 1, 2, 10, QLatin1Char('0')));
  return i >= 0 ? i : t.fieldIndex(QStringLiteral("Y%1").arg(oldIndex + 1));
}

class RowCopy {
 public:
  RowCopy(db::Table& from, db::Table& to) : from_(from), to_(to) {}

  // A source field's value, or nothing when the field is missing or empty.
  std::optional<QVariant> read(int column) {
    if (column < 0) return std::nullopt;
    db::Field f = from_.field(column);
    if (f.isNull()) return std::nullopt;
    if (f.type() == FieldType::Graphic || f.type() == FieldType::Blob) return QVariant(f.asBytes());
    return f.value();
  }
  std::optional<QVariant> read(const QString& name) { return read(from_.fieldIndex(name)); }

  void write(const QString& target, const std::optional<QVariant>& v) {
    write(to_.fieldIndex(target), v);
  }
  void write(int i, const std::optional<QVariant>& v) {
    if (i < 0 || !v) return;
    db::Field f = to_.field(i);
    switch (f.type()) {
      case FieldType::Float: f.setFloat(v->toDouble()); break;
      case FieldType::Integer: f.setInteger(int(v->toDouble())); break;
      case FieldType::Boolean: f.setValue(v->toBool()); break;
      case FieldType::Graphic:
      case FieldType::Blob: f.setValue(v->toByteArray()); break;
      default:
        // A number kept in a text field of an old table reads in its
        // shortest form, as the engine shows it.
        f.setString(v->typeId() == QMetaType::Double ? QString::number(v->toDouble(), 'g', 15)
                                                     : v->toString());
    }
  }
  void copy(const QString& source, const QString& target) { write(target, read(source)); }
  void copy(const QString& name) { copy(name, name); }

 private:
  db::Table& from_;
  db::Table& to_;
};

void copyOld28Nutrients(db::Table& from, RowCopy& row) {
  for (int old = 0; old < nutrients::kOldCount; ++old) {
    const int current = nutrients::currentFromOld(old);
    if (current < 0) continue;
    row.write(nutrients::dayField(current), row.read(oldNutrientColumn(from, old)));
  }
  // Positions the old order lacks, as older conversions left them.
  for (int k :
       {int(nutrients::VitaminK), int(nutrients::PantothenicAcid), int(nutrients::Chlorine)})
    row.write(nutrients::dayField(k), QVariant(0.0));
}

// The fields a table of the current layout copies, by position in the
// source and the target: every target field the source has, but a dish's
// CxBJ.
std::vector<std::pair<int, int>> currentFields(TableKind kind, db::Table& from, db::Table& to) {
  std::vector<std::pair<int, int>> fields;
  for (int i = 0; i < to.fieldCount(); ++i) {
    const QString name = to.field(i).name();
    if (kind == TableKind::Master && name.compare(QStringLiteral("CxBJ"), Qt::CaseInsensitive) == 0)
      continue;
    const int source = from.fieldIndex(name);
    if (source >= 0) fields.emplace_back(source, i);
  }
  return fields;
}

// A row of an older layout.
void copyOldRow(TableKind kind, db::Table& from, db::Table& to) {
  using namespace dayfields;
  using dishtexts::Box;
  using dishtexts::fieldOf;
  RowCopy row(from, to);
  if (kind == TableKind::Texts) {
    const std::pair<QString, QString> map[] = {{kLink, kLink},
                                               {QStringLiteral("辅料"), fieldOf(Box::Extras)},
                                               {QStringLiteral("口味"), fieldOf(Box::Taste)},
                                               {QStringLiteral("特点"), fieldOf(Box::Features)},
                                               {QStringLiteral("做法"), fieldOf(Box::Method)},
                                               {QStringLiteral("性味"), fieldOf(Box::Properties)},
                                               {QStringLiteral("补益功效"), fieldOf(Box::Effects)},
                                               {QStringLiteral("宜"), fieldOf(Box::Suitable)},
                                               {QStringLiteral("忌"), fieldOf(Box::Avoid)},
                                               {QStringLiteral("标签"), QStringLiteral("标签")}};
    for (const auto& [source, target] : map) row.copy(source, target);
    return;
  }
  if (kind == TableKind::Master) {
    for (const QString& name : {kName, kCategory, kLink}) row.copy(name);
    copyOld28Nutrients(from, row);
    for (const QString& name : {kMargin, QStringLiteral("售价"), QStringLiteral("PrintBJ")})
      row.copy(name);
    return;
  }
  for (const QString& name : {kCode, kIngredientName, kAmount}) row.copy(name);
  copyOld28Nutrients(from, row);
  for (const QString& name : {kUnitPrice, kLink, kCategory3, kCategory}) row.copy(name);
}

}  // namespace

QString TableFileName(TableKind kind) {
  switch (kind) {
    case TableKind::Master: return QStringLiteral("CYBaseM.dat");
    case TableKind::Ingredients: return QStringLiteral("CYBaseS.dat");
    case TableKind::Texts: return QStringLiteral("CYBaseT.dat");
  }
  return {};
}

TableLayoutKind ClassifyDishTable(TableKind kind, const db::FieldDefs& fields) {
  if (kind == TableKind::Texts) {
    if (find(fields, QStringLiteral("Field_辅料")))
      return hasLayout(fields, layouts::convertedDishTextFields(), {QStringLiteral("标签")})
                 ? TableLayoutKind::Current
                 : TableLayoutKind::Unknown;
    return hasKeys(fields, {dayfields::kLink}) ? TableLayoutKind::OldText
                                               : TableLayoutKind::Unknown;
  }
  const QStringList keys = kind == TableKind::Master
                               ? QStringList{QStringLiteral("Name"), dayfields::kLink}
                               : QStringList{dayfields::kIngredientName, dayfields::kLink};
  if (!hasKeys(fields, keys)) return TableLayoutKind::Unknown;
  if (find(fields, QStringLiteral("y38"))) {
    const db::FieldDefs layout =
        kind == TableKind::Master ? layouts::dishMasterFields() : layouts::dishIngredientFields();
    // The search mark is never taken from a file; a table without it is
    // still whole.
    return hasLayout(fields, layout, {QStringLiteral("CxBJ")}) ? TableLayoutKind::Current
                                                               : TableLayoutKind::Unknown;
  }
  if (find(fields, QStringLiteral("y28"))) return TableLayoutKind::Old28;
  return TableLayoutKind::V25;
}

bool CopyDishRows(TableKind kind, TableLayoutKind layout, db::Table& from, db::Table& to) {
  if (from.isEmpty()) return true;
  const int nameColumn = kind == TableKind::Master ? from.fieldIndex(QStringLiteral("Name")) : -1;
  const bool current = layout == TableLayoutKind::Current;
  const std::vector<std::pair<int, int>> fields =
      current ? currentFields(kind, from, to) : std::vector<std::pair<int, int>>();
  // A table this version wrote goes over in one statement; one with values
  // a post would change is copied row by row.
  db::RowsTaken named;
  named.keep = nameColumn;
  named.numbersHeld = true;
  if (current && db::appendRowsAsStored(from, to, fields, named))
    return to.recordCount() == from.recordCount();
  RowCopy row(from, to);
  db::Batch batch(to);
  for (from.first(); !from.eof(); from.next()) {
    if (nameColumn >= 0 && from.field(nameColumn).isNull()) continue;
    to.append();
    if (current) {
      for (const auto& [source, target] : fields) row.write(target, row.read(source));
    } else {
      copyOldRow(kind, from, to);
    }
    to.post();
  }
  batch.commit();
  return false;
}

}  // namespace zelk::dishes
