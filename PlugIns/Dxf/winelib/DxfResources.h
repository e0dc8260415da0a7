/* Resource ids of the Dxf plug-in's own module: its two option dialogs and their controls, and
   the texts every plug-in carries. Included by the resource script and the dialog code. */
#pragma once

#define IDD_DXF_EXPORT 103
#define IDD_DXF_IMPORT 104

/* The texts every plug-in carries. */
#define IDS_PLUGIN_ABOUT 50000
#define IDS_PLUGIN_LEGAL 50001
#define IDS_PLUGIN_VERSION 50002
#define IDS_PLUGIN_VERSION_WORD 50003

/* Import dialog: the entity boxes. */
#define IDC_IMP_FACE3D 1009
#define IDC_IMP_MESH 1010
#define IDC_IMP_DIMENSION 1011
#define IDC_IMP_ELLIPSE 1019
#define IDC_IMP_ARC 1020
#define IDC_IMP_CIRCLE 1021
#define IDC_IMP_SOLID 1022
#define IDC_IMP_TRACE 1023
#define IDC_IMP_LINE 1024
#define IDC_IMP_POLYLINE 1025
#define IDC_IMP_BLOCKS 1026
#define IDC_IMP_LWPOLYLINE 1027
#define IDC_IMP_SPLINE 1028
#define IDC_IMP_SOLIDS3D 1100
/* Import dialog: transform, welding, units and the option buttons. */
#define IDC_IMP_SWAP_YZ 1042
#define IDC_IMP_SCALE_EDIT 1044
#define IDC_IMP_SIZE_EDIT 1048
#define IDC_IMP_WELD_EDIT 1049
#define IDC_IMP_SELECT_ALL 1066
#define IDC_IMP_DESELECT_ALL 1067
#define IDC_IMP_RESTORE 1068
#define IDC_IMP_SAVE 1069
#define IDC_IMP_UNITS 1071
#define IDC_IMP_SIZE 1077
#define IDC_IMP_SCALE 1078
#define IDC_IMP_INVERT_X 1079
#define IDC_IMP_INVERT_Y 1080
#define IDC_IMP_INVERT_Z 1081
#define IDC_IMP_WELDING 1082

/* Export dialog. */
#define IDC_EXP_POLYMESH 1056
#define IDC_EXP_SURFACES 1057
#define IDC_EXP_CURVES 1058
#define IDC_EXP_DIMENSIONS 1060
#define IDC_EXP_WELDING 1076
#define IDC_EXP_WELD_EDIT 1077
#define IDC_EXP_AS_SPLINE 1078
#define IDC_EXP_TESS_EDIT 1079
#define IDC_EXP_AS_POLYLINE 1080
#define IDC_EXP_AS_LINES 1081
#define IDC_EXP_CURVE_EDIT 1082
#define IDC_EXP_CURVE_LABEL 1083
#define IDC_EXP_WELD_LABEL 1084
#define IDC_EXP_TESS_LABEL 1085
#define IDC_EXP_PRECISION_EDIT 1088
#define IDC_EXP_PRECISION_SPIN 1090
#define IDC_EXP_VERSION 1092
#define IDC_EXP_VIEW 1093
#define IDC_EXP_VIEW_LABEL 1096
#define IDC_EXP_FAST 1098
#define IDC_EXP_ACCURATE 1099
