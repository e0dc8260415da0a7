/* Ids of the window library's test resources. */
#define IDS_HELLO 1
#define IDS_CAPTION 2
#define IDS_LOCAL 3
#define IDM_TEST 100
#define IDA_TEST 101
#define IDB_TEST 102
#define IDC_TEST 103
#define IDP_TEST 104
#define IDD_NUMBERS 200
#define IDD_HELP 201
#define IDD_OWNCLASS 202
#define IDC_EDIT 1000
#define IDC_CHECK 1001
#define IDC_HELPBUTTON 999
/* CMD_NEW, CMD_OPEN and CMD_SAVE are the commands the tests expect from the IDA_TEST accelerator
   table, whose three entries they count. */
#define CMD_NEW 40020
#define CMD_OPEN 40021
#define CMD_SAVE 40022
