// The dialogs' templates as the headless dialog script reads them: every control a script
// can act on is given with the name of its constant, once, so that a script may name any
// control as the code does.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/display_dialog.h"
#include "game/screens/save_dialog.h"
#include "game/screens/settings_dialogs.h"
#include "game/story/debug_window.h"
#include "platform/dialog.h"
#include "platform/msgbox.h"

namespace {

TEST(DialogTemplates, NameEveryControlAScriptCanReach) {
    const platform::DialogTemplate* templates[] = {
        &DriverSelectTemplate(),  &SaveLoadTemplate(),   &FlagDialogTemplate(),  &SystemSettingsTemplate(),
        &SoundSettingsTemplate(), &NameDialogTemplate(), &DebugWindowTemplate(), &DebugListTemplate(),
    };
    for (const platform::DialogTemplate* t : templates) {
        SCOPED_TRACE("template " + std::to_string(t->id));
        std::set<std::string> names;
        for (const platform::DialogControl& c : t->controls) {
            // OK and Cancel are named by the script itself (IDOK, IDCANCEL); plain statics by nobody.
            if (c.id == -1 || c.id == platform::IDOK || c.id == platform::IDCANCEL) {
                EXPECT_EQ(c.name, nullptr) << c.id;
                continue;
            }
            ASSERT_NE(c.name, nullptr) << "control " << c.id << " has no name";
            EXPECT_EQ(std::string(c.name).rfind("IDC_", 0), 0u) << c.name;
            EXPECT_TRUE(names.insert(c.name).second) << c.name << " twice";
        }
    }
}

}  // namespace
