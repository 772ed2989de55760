/* Identifiers of Viewtrace's dialogs, controls and icons, shared by the
   resource script and the code. */
#ifndef VIEWTRACE_RES_H
#define VIEWTRACE_RES_H

/* The button icons of the library's dialogs. */
#define IDI_VIEWTRACE_OK 1000
#define IDI_VIEWTRACE_CANCEL 1001
#define IDI_VIEWTRACE_HELP 1002

/* The Zero Filling dialog. */
#define IDD_ZEROFILL 3
#define IDC_ZEROFILL_TD 29
#define IDC_ZEROFILL_SI 120
#define IDC_ZEROFILL_GROUP 121
#define IDC_ZEROFILL_SI_LABEL 122
#define IDC_ZEROFILL_TD_LABEL 123
#define IDC_ZEROFILL_LINE 124

#endif
