#include "script/ScriptPlayer.h"

#include "state/RobotTest.h"

namespace kelvane::script {

void ScriptPlayer::start(PanelControls& controls) {
    applySettings(controls, script_.settings);
    step_ = 0;
    tick_ = 0;
    finished_ = script_.steps.empty();
}

bool ScriptPlayer::tick(PanelControls& controls) {
    if (finished_) return false;
    const Step& step = script_.steps[step_];
    if (tick_ == 0 && step.kind == Step::Kind::Move) {
        from_.clear();
        for (const MoveTarget& t : step.targets)
            from_.push_back(controls.position(t.bar));
    }
    ++tick_;
    switch (step.kind) {
    case Step::Kind::Move:
        for (std::size_t i = 0; i < step.targets.size(); ++i) {
            const long long from = from_[i], to = step.targets[i].position;
            controls.setPosition(step.targets[i].bar,
                                 static_cast<int>(from + (to - from) * tick_ / step.ticks));
        }
        break;
    case Step::Kind::Set:
        if (tick_ == 1) applySettings(controls, step.settings);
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
