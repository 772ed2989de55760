// Identifiers of Isotopia's dialogs, their controls and icons.
#pragma once

// Dialog templates.
#define IDD_NUCLEI_TABLE 1
#define IDD_CALCULATE_RDD 2
#define IDD_PSE 3

// Button icons; the element buttons show 1200 + Z.
#define IDI_ISOTOPIA_HELP 102
#define IDI_ISOTOPIA_COPY 1103
#define IDI_ISOTOPIA_QUIT 1110
#define IDI_ISOTOPIA_ELEMENT0 1200

// Shared by the dialogs.
#define IDC_ISO_QUIT 2
#define IDC_ISO_HELP 9
#define IDC_ISO_FIELD 109
#define IDC_ISO_FIELD_LABEL 108

// Nuclear Properties.
#define IDC_TABLE_HEADER 100
#define IDC_TABLE_TEXT 101
#define IDC_TABLE_SORT 102
#define IDC_TABLE_SORT_LABEL 103

// Periodic System of Elements: the buttons are 200 + Z.
#define IDC_PSE_ELEMENT0 200
#define IDC_PSE_NAME 110
#define IDC_PSE_LABEL1 111   // 111 to 113: the isotopes' labels
#define IDC_PSE_SPIN1 114    // 114 to 116: their spins
#define IDC_PSE_FREQ1 117    // 117 to 119: their resonance frequencies
#define IDC_PSE_NA1 120      // 120 to 122: their natural abundances
#define IDC_PSE_Z 155
#define IDC_PSE_Z_LABEL 156
#define IDC_PSE_ROW_LABEL1 157  // 157 to 160: "Isotope:", "N.A.[%]:", "Spin:", "SF[MHz]:"
#define IDC_PSE_FRAME 161

// Calculate Dipolar Coupling Constant.
#define IDC_RDD_NUCLEUS1 100
#define IDC_RDD_NUCLEUS2 101
#define IDC_RDD_DISTANCE 102
#define IDC_RDD_COPY 103
#define IDC_RDD_CONSTANT 104
#define IDC_RDD_CONSTANT_COPY 105
#define IDC_RDD_QUIT 110
#define IDC_RDD_LINE 111
