// The debug log's report of a failed device result.
#pragma once
#include "platform/win32.h"

// Logs the name of a failed (negative) device result; successes write nothing.
void ReportDXError(HRESULT result);
