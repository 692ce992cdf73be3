// The label's edit field: at most 20 characters as typed, each one slot of the label, and
// nothing outside printable ASCII ever drawn as a stand-in.
#include "gui/form_fixture.h"

#include <QApplication>
#include <QClipboard>

#include <string>

using namespace kelvane;
using namespace kelvane::test;

namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// Bytes a glyph could be drawn for, besides the space.
bool drawable(char c) { return c >= 0x21 && c <= 0x7E; }

// One key event per character, as an input method delivers it (a character outside the
// Basic Multilingual Plane arrives whole).
void type(QWidget* w, const QString& text) {
    for (const char32_t cp : text.toUcs4()) {
        const QString one = QString::fromUcs4(&cp, 1);
        QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, one, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, one, Qt::NoModifier);
    }
}

qsizetype characters(const QString& s) { return s.toUcs4().size(); }

class EditField : public ShownForm {
  protected:
    void SetUp() override {
        ShownForm::SetUp();
        edit = form->Edt_TextData;
        edit->setFocus();
    }
    void clear() {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
    }
    const std::string& label() const { return form->state().Text.Data; }
    QLineEdit* edit = nullptr;
};

} // namespace

TEST(LabelText, EachCharacterTakesOneSlotAndOnlyPrintableAsciiDraws) {
    struct Case {
        QString typed;
        std::string expected;
    };
    const Case cases[] = {
        {u("Robot Test"), "Robot Test"},
        {u("~ !{}"), "~ !{}"},
        {u("caf\u00e9"), "caf\x7f"},                   // accented letter
        {u("\u6f22\u5b57"), "\x7f\x7f"},               // CJK
        {u("\U0001F600x"), "\x7fx"},                   // outside the BMP: one slot, not two
        {u("e\u0301"), "e\x7f"},                       // a combining mark is a character of its own
        {u("\t\n\r\x01\x7f"), "\x7f\x7f\x7f\x7f\x7f"}, // control characters
        {u("\uff1f\u00a0\u00a9"), "\x7f\x7f\x7f"},     // look-alikes of '?' and ' ' stay blank
        {u("\xef\xbf\xbd"), "\x7f"},                   // the replacement character too
        {u("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), "ABCDEFGHIJKLMNOPQRST"},
    };
    for (const Case& k : cases) {
        const std::string got = TForm1::labelText(k.typed);
        EXPECT_EQ(got, k.expected) << qPrintable(k.typed);
        for (std::size_t i = 0; i < got.size(); ++i) {
            const char32_t typed = k.typed.toUcs4().at(static_cast<qsizetype>(i));
            if (drawable(got[i])) {
                EXPECT_EQ(static_cast<char32_t>(got[i]), typed);
            }
        }
    }
}

TEST_F(EditField, TypingStopsAtTwentyCharactersAndDrawsOncePerChange) {
    clear();
    EXPECT_EQ(edit->text(), QString());
    EXPECT_EQ(label(), "");
    const std::uint64_t frames = framesOf([&] { type(edit, u("ABCDEFGHIJKLMNOPQRSTUVWXY")); });
    EXPECT_EQ(edit->text(), u("ABCDEFGHIJKLMNOPQRST"));
    EXPECT_EQ(frames, 20u); // refused keys change nothing and draw nothing
    EXPECT_EQ(label(), "ABCDEFGHIJKLMNOPQRST");
}

TEST_F(EditField, EveryKindOfCharacterCountsOnceTowardsTheLimit) {
    clear();
    // ASCII, accented, CJK, outside the BMP and a combining mark: 20 characters in 23 UTF-16
    // units. The 21st is refused whatever it is.
    const QString twenty = u("A\u00e9\u6f22\U0001F600e\u0301") + u("B\u00e8\u5b57\U0001F680") +
                           u("C\u00fc\u4e00\U0001F4A9") + u("DEFGHI");
    ASSERT_EQ(characters(twenty), 20);
    type(edit, twenty);
    EXPECT_EQ(edit->text(), twenty);
    for (const QString& extra : {u("Z"), u("\u00e9"), u("\u6f22"), u("\U0001F600"), u("\u0301")}) {
        EXPECT_EQ(framesOf([&] { type(edit, extra); }), 0u) << qPrintable(extra);
        EXPECT_EQ(edit->text(), twenty);
    }
    EXPECT_EQ(label(), std::string("A\x7f\x7f\x7f") + "e\x7f" + "B\x7f\x7f\x7f" + "C\x7f\x7f\x7f" +
                           "DEFGHI");
}

TEST_F(EditField, ALongPasteFillsTheFieldAndKeepsTheTextAroundIt) {
    edit->setCursorPosition(5); // "Robot| Test"
    QApplication::clipboard()->setText(u("\t\U0001F600\x01xyz\n12345678901234567890"));
    edit->paste();
    // Ten characters fit; the control characters come along and stay blank.
    EXPECT_EQ(edit->text(), u("Robot\t\U0001F600\x01xyz\n123 Test"));
    EXPECT_EQ(characters(edit->text()), 20);
    EXPECT_EQ(edit->cursorPosition(), u("Robot\t\U0001F600\x01xyz\n123").size());
    EXPECT_EQ(label(), "Robot\x7f\x7f\x7fxyz\x7f"
                       "123 Test");

    edit->setText(u("\U0001F600").repeated(25)); // from code, too
    EXPECT_EQ(characters(edit->text()), 20);
    EXPECT_EQ(label(), std::string(20, '\x7f'));
}
