// The manual and the About box: the one place where the program hands its
// Help menu, its F1 key, the dialogs' Help buttons and the About command to
// Winkit (DisplayPDFHelp and ShowAbout), which report their own failures.

#include "plotter/drafton.h"

void ShowManual(const DRAFTONSTATE& state, const char* destination) {
  DisplayPDFHelp(state.help.path, destination && *destination ? destination : nullptr);
}

void ShowAboutBox(HWND main) {
  // The record lives only for the call.
  ABOUTINFO about{};
  about.owner = main;
  about.templateId = IDD_DRAFTON_ABOUT;
  about.descriptionCtl = IDC_ABOUT_DESCRIPTION;
  about.legalCtl = IDC_ABOUT_LEGAL;
  about.versionCtl = IDC_ABOUT_VERSION;
  about.textCtl = IDC_ABOUT_TEXT;
  about.textId = IDS_DRAFTON_BUILT;
  about.systemCtl = IDC_ABOUT_SYSTEM;
  about.memoryCtl = IDC_ABOUT_MEMORY;
  about.resourcesCtl = IDC_ABOUT_RESOURCES;
  ShowAbout(&about);
}
