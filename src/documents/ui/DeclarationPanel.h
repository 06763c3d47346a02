#pragma once
// The VAT declaration panel (PanelBTW): laid over the PDF preview while a
// declaration is shown, with the period, the reference, the grid amounts
// (StringGrid2) and the three flags; and the declarations grid (StringGrid3,
// on the window's VatDeclarations tab), whose row shown on a click or a move.

#include "base/ui/FlagScope.h"

#include <QFrame>
#include <QStringList>

#include <optional>

class QCheckBox;
class QLabel;


namespace kivora {

class PaneHost;
class StringGrid;
struct VatConsignmentView;

class DeclarationPanel final : public QFrame {
    Q_OBJECT
public:
    // declarations: StringGrid3, made by the window on its tab; the panel sets
    // its titles and alignment and shows its rows.
    DeclarationPanel(PaneHost& host, QWidget* parent, StringGrid* declarations);

    QLabel* Label39() const { return label39_; }
    QLabel* Label40() const { return label40_; }
    QLabel* Label41() const { return label41_; }
    QLabel* Label42() const { return label42_; }
    QLabel* Label44() const { return label44_; }
    QLabel* Label45() const { return label45_; }
    QLabel* Label46() const { return label46_; }
    StringGrid* StringGrid2() const { return grid2_; }
    StringGrid* StringGrid3() const { return grid3_; }
    QCheckBox* CheckBox1() const { return check1_; }
    QCheckBox* CheckBox2() const { return check2_; }
    QCheckBox* CheckBox4() const { return check4_; }

    // A declaration is being shown: row changes of StringGrid3 are not clicks.
    bool vatGridFilling() const { return filling_; }
    // Keeps vatGridFilling set while it lives.
    [[nodiscard]] FlagScope filling() { return FlagScope(filling_); }

    // The panel's part of showing a declaration, in the order the window runs them:
    // empties both grids and the flags;
    void clearDeclaration();
    // the first declaration's grid amounts, period, year and flags;
    void showFirstPass(const VatConsignmentView& view);
    // one StringGrid3 row per declaration;
    void showDeclarations(const VatConsignmentView& view);
    // selects the first row and shows it.
    void showFirstDeclaration();

    // Shows StringGrid3's current row in the panel.
    void StringGrid3Click();

signals:
    // StringGrid3Click showed a declaration: its declarant's name, street,
    // postcode, city and VAT number (the window's Edit1 … Edit5).
    void declarantShown(const QStringList& fields);

private:
    PaneHost& host_;
    QLabel* label39_;
    QLabel* label40_;
    QLabel* label41_;
    QLabel* label42_;
    QLabel* label44_;
    QLabel* label45_;
    QLabel* label46_;
    StringGrid* grid2_;
    StringGrid* grid3_;
    QCheckBox* check1_;
    QCheckBox* check2_;
    QCheckBox* check4_;
    bool filling_ = false;
};

} // namespace kivora
