#pragma once
// A shown form with real widgets that draws through no GL: every frame is counted, none is
// rendered, so handler tests need no GL and see exactly which actions draw.
#include "gui/GuiSupport.h"
#include "gui/Warnings.h"
#include "render/GlApi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace kelvane::test {

class ShownForm : public ::testing::Test {
  protected:
    void SetUp() override {
        qtWarnings().clear();
        form = std::make_unique<TForm1>(makeGl(), std::make_unique<NoSurface>());
        ASSERT_TRUE(showAndSettle(*form));
    }
    void TearDown() override {
        form.reset();
        EXPECT_TRUE(qtWarnings().isEmpty()) << qPrintable(qtWarnings().join('\n'));
    }
    virtual std::unique_ptr<GlApi> makeGl() { return std::make_unique<NullGl>(); }

    // Frames drawn while `action` runs.
    template <typename Action> std::uint64_t framesOf(Action&& action) {
        const std::uint64_t before = form->frameCount();
        action();
        return form->frameCount() - before;
    }

    QSlider* bar(TrackBar t) const { return form->trackBar(t); }
    QString text(TrackBar t) const { return form->readout(t)->text(); }
    QCheckBox* box(CheckBox c) const { return form->checkBox(c); }

    std::unique_ptr<TForm1> form;
};

} // namespace kelvane::test
