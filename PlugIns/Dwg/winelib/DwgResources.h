/* Resource ids of the Dwg plug-in's own module: its import dialog and its controls, and the
   texts every plug-in carries. Included by the resource script and the dialog code. */
#pragma once

#define IDD_DWG_IMPORT 104

/* The texts every plug-in carries. */
#define IDS_PLUGIN_ABOUT 50000
#define IDS_PLUGIN_LEGAL 50001
#define IDS_PLUGIN_VERSION 50002
#define IDS_PLUGIN_VERSION_WORD 50003

/* The entity boxes. */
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
/* Transform, welding and the option buttons. */
#define IDC_IMP_SWAP_YZ 1042
#define IDC_IMP_SCALE_EDIT 1044
#define IDC_IMP_SIZE_EDIT 1048
#define IDC_IMP_WELD_EDIT 1049
#define IDC_IMP_SELECT_ALL 1066
#define IDC_IMP_DESELECT_ALL 1067
#define IDC_IMP_RESTORE 1068
#define IDC_IMP_SAVE 1069
#define IDC_IMP_SIZE 1077
#define IDC_IMP_SCALE 1078
#define IDC_IMP_INVERT_X 1079
#define IDC_IMP_INVERT_Y 1080
#define IDC_IMP_INVERT_Z 1081
#define IDC_IMP_WELDING 1082
