// Where a script starts in the window: the same state as in the snapshot tool and on the
// page, whatever the window showed before (the robot test's pose, the grid, another robot
// selected), so that what a user rehearses here is what an export shows.
#include "Main/Form.h"
#include "script/Start.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSignalBlocker>

namespace kelvane {

void TForm1::goToScriptStart() {
    const QSize view = Pnl_GL->size();
    script::ScriptStart start = script::scriptStart(
        equipment_ ? &equipment_->layout() : nullptr, view.width(), view.height());
    // The panel's fold is how the user arranged the window, not part of the picture.
    start.controls.values[CheckBox::ShowDetail] = checkBox(CheckBox::ShowDetail)->isChecked();
    if (equipment_ && start.equipment) {
        // The layout's pose comes back to every robot; the first one is selected.
        *equipment_ = std::move(*start.equipment);
        const QSignalBlocker quiet(Cmb_Robot);
        Cmb_Robot->setCurrentIndex(equipment_->selected());
    }
    script::applyValues(*this, start.controls.values);
    DrawScene();
}

} // namespace kelvane
