// zeptrend copy: everything one store holds, copied into a new one, either of
// them a file or a server's, by the database library's CopyProcessStore.
#include "commands.h"
#include "store_locator_text.h"
#include "tool_errors.h"

namespace zeptrend {

CommandOutput run_copy(const CopyOptions &options)
{
    if (CopyProcessStore(options.from.c_str(), options.to.c_str()) == 0) {
        throw DataError(GetStoreError());
    }
    const spc::OpenStore store(options.to);
    CommandOutput output;
    output.stored_in = zep_text::shown_locator(options.to);
    output.report.tables = {{"copy",
                             "Copy",
                             TableLayout::fields,
                             {{"from", "From"}, {"to", "To"}},
                             {{zep_text::shown_locator(options.from), output.stored_in}}},
                            characteristic_table(store)};
    return output;
}

} // namespace zeptrend
