/* Identifiers of Drafton's resources (texts, menu, dialogs, controls, icons
   and pictures), shared by the resource scripts and the code. */
#ifndef DRAFTON_RES_H
#define DRAFTON_RES_H

/* Texts of the program's string table. */
#define IDS_DRAFTON_CLASS 1      /* window class name */
#define IDS_DRAFTON_TITLE 2      /* main window title */
#define IDS_DRAFTON_BUILT 3      /* build date shown in the About box */
#define IDS_STYLE_FIRST 33       /* the line styles 0 to 7 of the style list: 33 to 40 */
#define IDS_NO_OUTPUT_FILE 117   /* context of every failed command */
#define IDS_NO_INPUT_NAME 119    /* the file selection helpers found no work memory */
#define IDS_PLOT_TITLE 120       /* "Plot Layout: " */
#define IDS_OUTPUT_TITLE 121     /* the output file's save dialog */
#define IDS_OUTPUT_FILTER 122
#define IDS_OUTPUT_EXT 123
#define IDS_LAYOUT_TITLE 124     /* the layout's open and save dialogs */
#define IDS_LAYOUT_FILTER 125
#define IDS_LAYOUT_OPEN_EXT 126
#define IDS_LAYOUT_SAVE_EXT 127
#define IDS_TEXT_TITLE 128       /* the text file's open dialog */
#define IDS_TEXT_FILTER 129
#define IDS_TEXT_EXT 130
#define IDS_HELP_CONTENTS 131    /* named destinations of the manual */
#define IDS_HELP_PLOT 132
#define IDS_HELP_LOGO 133
#define IDS_HELP_TEXT 134

/* Icons, menu, accelerators and the About picture. */
#define IDI_DRAFTON 1
#define IDM_DRAFTON 1
#define IDA_DRAFTON 1
#define IDB_DRAFTON_ABOUT 1500
#define IDI_DRAFTON_OK 1000
#define IDI_DRAFTON_CANCEL 1001
#define IDI_DRAFTON_HELP 1002

/* Commands of menu 1. */
#define CM_PLOT_SINGLE 101
#define CM_PLOT_MULTIPLE 102
#define CM_ADD_LOGO 103
#define CM_ADD_TEXT 104
#define CM_EXIT 109
#define CM_HELP_CONTENTS 120
#define CM_HELP_SEARCH 121
#define CM_ABOUT 122

/* The About box. */
#define IDD_DRAFTON_ABOUT 1
#define IDC_ABOUT_DESCRIPTION 10
#define IDC_ABOUT_VERSION 11
#define IDC_ABOUT_LEGAL 12
#define IDC_ABOUT_SYSTEM 13
#define IDC_ABOUT_MEMORY 14
#define IDC_ABOUT_RESOURCES 15
#define IDC_ABOUT_TEXT 16
#define IDC_ABOUT_PICTURE 17

/* The plot dialogs. */
#define IDD_PLOT_SINGLE 2
#define IDD_PLOT_MULTIPLE 3
#define IDC_SPECTRUM 100
#define IDC_SPECTRUM_SELECT 101
#define IDC_OUTPUT 102
#define IDC_OUTPUT_SELECT 103
#define IDC_ROTATE 104
#define IDC_SPEED 105
#define IDC_SPEED_SCROLL 106
#define IDC_F1 107
#define IDC_F2 109
#define IDC_XOFFSET 111
#define IDC_YOFFSET 112
#define IDC_CX 113
#define IDC_CY 114
#define IDC_PEN 115
#define IDC_MAXY 116
#define IDC_PEN_SCROLL 117
#define IDC_STYLE 118
#define IDC_SPACING 119
#define IDC_UPDATEF1F2 123
#define IDC_RADIUS 124
#define IDC_APPEND 125
#define IDC_SAVE 126
#define IDC_SKIPPOINTS 127
#define IDC_LOAD 128
#define IDC_PLOT_AXIS 129
#define IDC_LIFT_PEN 130
#define IDC_STRAIGHT_LINE 131
#define IDC_DEFAULT 144
#define IDC_ABSOLUTE 146
#define IDC_DIVISOR 147
#define IDC_AXIS_OFFSET 152
#define IDC_UNITS_PPM 153
#define IDC_UNITS_HZ 154
#define IDC_UNITS_S 155
#define IDC_UNITS_PTS 156
#define IDC_TICK_LENGTH 160
#define IDC_TICK_INCREMENT 161
#define IDC_LABEL_INCREMENT 162
#define IDC_TICK_SCALING 163
#define IDC_LABEL_HEIGHT 164
#define IDC_DECIMALS 165
#define IDC_LEGEND 166
#define IDC_AXIS_PEN 167
#define IDC_AXIS_PEN_SCROLL 168
#define IDC_HPGL_IW 170
#define IDC_HPGL 180
#define IDC_POSTSCRIPT 181
#define IDC_WMF 182
#define IDC_SKIP 190
#define IDC_AVERAGE 191
#define IDC_ABSMAX 192
#define IDC_HIGHEST_PEAK 200
#define IDC_HIGHEST_IN_RANGE 201
#define IDC_CYF1 202
#define IDC_CYF2 203
/* The multiple-spectra dialog's own fields. */
#define IDC_REFERENCE 210
#define IDC_OX 211
#define IDC_OY 212

/* The logo and text placement dialogs. */
#define IDD_LOGO_PLACEMENT 4
#define IDD_TEXT_PLACEMENT 5
#define IDC_LOGO_X 171
#define IDC_LOGO_Y 172
#define IDC_LOGO_HEIGHT 173
#define IDC_TEXT_FILE 174
#define IDC_TEXT_SELECT 175
#define IDC_TEXT_SIZE 176
#define IDC_TEXT_X 177
#define IDC_TEXT_Y 178

#endif
