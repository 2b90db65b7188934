#pragma once
// Runs of the installer and the uninstaller under test answer their
// questions from ZELK_SETUP_ANSWERS ("yes,no,ok,cancel" in order, with
// ZELK_GUARD_TEST=1), so no real modal box waits for a person. A build
// without ZELK_TEST_HOOKS leaves this out.
namespace setup {

void InstallTestAnswers();

}  // namespace setup
