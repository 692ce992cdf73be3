#include "script/ScriptPlayer.h"

#include "state/RobotTest.h"

namespace kelvane::script {
namespace {

// A robot axis's position now, or nothing when the key names no robot of the layout.
std::optional<int> equipmentAxis(const EquipmentKey& k, const PanelControls& controls,
                                 const layout::Equipment& equipment) {
    const auto robot = equipment.robot(k.name);
    if (!robot || !k.axis) return std::nullopt;
    return layout::axisField(equipment.axes(*robot, controls), *k.axis);
}

} // namespace

void applyEquipment(const EquipmentValue& e, PanelControls& controls,
                    layout::Equipment& equipment) {
    if (const auto robot = equipment.robot(e.key.name)) {
        if (e.key.axis)
            equipment.setAxis(*robot, *e.key.axis, e.value, controls);
        else
            equipment.setRobotWafer(*robot, e.key.wafer, e.value != 0, controls);
    } else if (const auto station = equipment.station(e.key.name)) {
        if (!e.key.axis) equipment.setStationWafer(*station, e.key.wafer, e.value != 0);
    }
}

void ScriptPlayer::start(PanelControls& controls, layout::Equipment* equipment) {
    applySettings(controls, script_.settings);
    if (equipment)
        for (const EquipmentValue& e : script_.equipmentSettings)
            applyEquipment(e, controls, *equipment);
    step_ = 0;
    tick_ = 0;
    finished_ = script_.steps.empty();
}

bool ScriptPlayer::tick(PanelControls& controls, layout::Equipment* equipment) {
    if (finished_) return false;
    const Step& step = script_.steps[step_];
    if (tick_ == 0 && step.kind == Step::Kind::Move) {
        from_.clear();
        for (const MoveTarget& t : step.targets)
            from_.push_back(controls.position(t.bar));
        fromEquipment_.clear();
        for (const EquipmentValue& e : step.equipment)
            fromEquipment_.push_back(
                equipment ? equipmentAxis(e.key, controls, *equipment).value_or(e.value) : 0);
    }
    ++tick_;
    switch (step.kind) {
    case Step::Kind::Move:
        for (std::size_t i = 0; i < step.targets.size(); ++i) {
            const long long from = from_[i], to = step.targets[i].position;
            controls.setPosition(step.targets[i].bar,
                                 static_cast<int>(from + (to - from) * tick_ / step.ticks));
        }
        for (std::size_t i = 0; equipment && i < step.equipment.size(); ++i) {
            const long long from = fromEquipment_[i], to = step.equipment[i].value;
            EquipmentValue at = step.equipment[i];
            at.value = static_cast<int>(from + (to - from) * tick_ / step.ticks);
            applyEquipment(at, controls, *equipment);
        }
        break;
    case Step::Kind::Set:
        if (tick_ == 1) {
            applySettings(controls, step.settings);
            if (equipment)
                for (const EquipmentValue& e : step.equipment)
                    applyEquipment(e, controls, *equipment);
        }
        break;
    case Step::Kind::Wait: break;
    }
    if (controls.checked(CheckBox::RBT_Test_Rotate)) robot_test::TurnView(controls);
    if (tick_ >= step.ticks) {
        tick_ = 0;
        if (++step_ == script_.steps.size()) {
            step_ = 0;
            finished_ = !script_.loop;
        }
    }
    return true;
}

} // namespace kelvane::script
