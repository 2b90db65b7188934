#pragma once
// Runs of the installer and the uninstaller under test answer their
// questions from ZELK_SETUP_ANSWERS ("yes,no,ok,cancel" in order, with
// ZELK_GUARD_TEST=1), so no real modal box waits for a person. A build
// without ZELK_TEST_HOOKS leaves this out.
#include "platform/dialogs/Dialogs.h"

#include <memory>

namespace setup {

// The dialogs the run hands to its windows: scripted ones with those
// answers when a test gives them, otherwise `dialogs` as they are.
std::unique_ptr<ui::Dialogs> WithTestAnswers(std::unique_ptr<ui::Dialogs> dialogs);

}  // namespace setup
