/*
 * Each pump only calls onPump; while that is unset nothing happens, since calling an empty
 * std::function would throw.
 */
#include "training/HeadlessView.h"

void HeadlessView::PumpMessages()
{
    if (onPump)
        onPump();
}
