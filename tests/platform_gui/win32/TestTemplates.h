#pragma once

// Dialog templates for the tests, by id, in place of the program's resources.

#include "platform/gui/DialogTemplate.h"

void SetTestTemplate(const DialogTemplate& dialog);
