// Ids of the kernel tests' resource script.
#pragma once

#define IDC_NAME_LABEL 200
#define IDC_NAME 201
#define IDS_HELLO 500
#define IDD_NUMBERED (2000)
