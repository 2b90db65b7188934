#pragma once
// Driving the dish library window in tests: an empty library to start
// from, and typing into the open cell editor of one of its grids.
#include "core/tables/TableLayouts.h"
#include "tests/core/DataModuleFixture.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace dishdrive {

// The dish master, ingredient and text tables of CYLib\ and the user's
// dish-name table, all empty.
inline void createEmptyDishLibrary() {
  using layouts::Layout;
  dmtest::createWith(Layout::DishMaster, QStringLiteral("CYLib"), QStringLiteral("CYBaseM.dat"), {});
  dmtest::createWith(Layout::InstalledDishIngredient, QStringLiteral("CYLib"),
                     QStringLiteral("CYBaseS.dat"), {});
  dmtest::createWith(Layout::DishText, QStringLiteral("CYLib"), QStringLiteral("CYBaseT.dat"), {});
  dmtest::createWith(Layout::InstalledUserDishName, QStringLiteral("SdbFile"),
                     QStringLiteral("UserCYName.dat"), {});
}

// The open cell editor of a grid: kind "NameEditor", "AmountEditor" or
// "PriceEditor"; null when none is open.
inline QLineEdit* gridEditor(QWidget* window, const char* grid, const char* kind) {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  const QString name = QString::fromLatin1(grid) + QString::fromLatin1(kind);
  for (QLineEdit* e : window->findChildren<QLineEdit*>(name))
    if (e->isVisible()) return e;
  return nullptr;
}

// Text typed into the open editor of a grid, then Enter.
inline void typeIntoGrid(QWidget* window, const char* grid, const char* kind, const QString& text) {
  QLineEdit* e = gridEditor(window, grid, kind);
  ASSERT_NE(e, nullptr) << grid << kind;
  e->setText(text);
  QTest::keyClick(e, Qt::Key_Return);
}

}  // namespace dishdrive
