// dom_key_code_test.cpp: the browser's names for the keys (KeyboardEvent.code).
#include "platform/dom_key_code.h"
#include "platform/types.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <tuple>

// Each pair gives a key constant and the exact text DomKeyCode must return for it. KEY_NULL, the
// raw number 58 and the number one past KEY_F12 must all give an empty string. EXPECT_STREQ treats
// a null pointer and "" as different, so these keys must return text, not null.
TEST(DomKeyCode, NamesKeysAsTheBrowserDoes)
{
    const std::tuple<int, const char*> cases[] = {{KEY_A, "KeyA"},
                                                  {KEY_W, "KeyW"},
                                                  {KEY_Z, "KeyZ"},
                                                  {KEY_ZERO, "Digit0"},
                                                  {KEY_NINE, "Digit9"},
                                                  {KEY_F1, "F1"},
                                                  {KEY_F12, "F12"},
                                                  {KEY_SPACE, "Space"},
                                                  {KEY_LEFT_SHIFT, "ShiftLeft"},
                                                  {KEY_RIGHT_ALT, "AltRight"},
                                                  {KEY_ESCAPE, "Escape"},
                                                  {KEY_ENTER, "Enter"},
                                                  {KEY_GRAVE, "Backquote"},
                                                  {KEY_APOSTROPHE, "Quote"},
                                                  {KEY_PAGE_DOWN, "PageDown"},
                                                  {KEY_LEFT, "ArrowLeft"},
                                                  {KEY_RIGHT_SUPER, "MetaRight"},
                                                  {KEY_NULL, ""},
                                                  {58, ""},
                                                  {KEY_F12 + 1, ""}};
    // Streaming the key number names the failing row, since the tuple holds no label.
    for (const auto& [key, code] : cases) EXPECT_STREQ(DomKeyCode(key), code) << "key " << key;
}

TEST(DomKeyCode, NoTwoKeysShareAName)
{
    std::set<std::string> codes;
    // Every number from 1 through KEY_RIGHT_SUPER is tried. Those without a name come back empty
    // and are skipped at the next step, so only named keys take part in the uniqueness check.
    for (int key = 1; key <= KEY_RIGHT_SUPER; ++key)
    {
        const std::string code = DomKeyCode(key);
        if (code.empty()) continue;
        // insert's second member is false when the name is already in the set, so the second key
        // to produce that name fails here.
        EXPECT_TRUE(codes.insert(code).second) << code << " twice";
    }
}
