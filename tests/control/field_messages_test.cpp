#include "control/field_messages.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "control/entry_fields.h"
#include "engine/param_ranges.h"
#include "tests/support/field_needs.h"

namespace corvane {
namespace {

TEST(FieldMessages, EveryFieldSaysWhatItNeedsInItsOwnWords) {
    for (const auto& [id, needs] : fieldNeeds()) {
        const EntryField& field = entryField(id);
        EXPECT_EQ(conversionRefusal(field, "1.2.3"), needs + "; \"1.2.3\" is not one.");
    }
}

TEST(FieldMessages, RangeMessageWritesTheValueAsTheWindowWritesNumbers) {
    struct Row {
        RangeViolation violation;
        char separator;
        std::string message;
    };
    const float inf = std::numeric_limits<float>::infinity();
    using P = SwarmParams;
    const std::vector<Row> rows{
        {{&P::popSize, 0}, '.', "Popu. Size needs a whole number from 1 to 32766; it is 0."},
        {{&P::dimension, 32767},
         ',',
         "Dimension needs a whole number from 2 to 32766; it is 32767."},
        {{&P::maxIter, -1}, '.', "Max. No. Iter needs a whole number from 1 to 32767; it is -1."},
        {{&P::inertiaW, std::numeric_limits<float>::quiet_NaN()},
         '.',
         "Inertia Wei. needs a finite number; it is not a number."},
        {{&P::maxV, -2.5F},
         '.',
         "Max. Vel. needs a number greater than 0 and no larger than 1E+30; it is -2.5."},
        {{&P::maxV, -2.5F},
         ',',
         "Max. Vel. needs a number greater than 0 and no larger than 1E+30; it is -2,5."},
        {{&P::maxV, inf},
         '.',
         "Max. Vel. needs a number greater than 0 and no larger than 1E+30; it is infinity."},
        {{&P::maxP, 2e30F},
         '.',
         "Max. Pos. needs a number greater than 0 and no larger than 1E+30; it is 2E+30."},
        // Seven digits would read 1E+30, the limit itself.
        {{&P::maxP, 1.0000001e30F},
         '.',
         "Max. Pos. needs a number greater than 0 and no larger than 1E+30; it is "
         "1.0000001E+30."},
        {{&P::maxP, -1.5e-20F},
         ',',
         "Max. Pos. needs a number greater than 0 and no larger than 1E+30; it is -1,5E-20."},
        {{&P::minError, -std::numeric_limits<double>::infinity()},
         '.',
         "Min Error needs a finite number; it is minus infinity."},
        {{&P::gloLoc, 42},
         '.',
         "Glo/Loc needs 0 for the whole swarm, or a neighbourhood size no larger than Popu. "
         "Size (an odd size counts as the even number below it); it is 42."},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(rangeMessage(row.violation, row.separator), row.message);
    }
}

}  // namespace
}  // namespace corvane
