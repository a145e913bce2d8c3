/*
 * Opens the charts module when it is first asked for and hands out the function table it exports,
 * which the progress window and printing call through.
 */
#include "charts.h"

#include "module.h"

namespace nivra {

const ChartsModule *openChartsModule(const QString &path)
{
    return static_cast<const ChartsModule *>(openModuleTable(path, "nivra_charts_module"));
}

const ChartsModule *chartsModule()
{
    // Set once, so a failed search sticks too: nullptr stays until the next start.
    static const ChartsModule *const module = [] {
        QStringList first;
        if (!qEnvironmentVariableIsEmpty("NIVRA_MODULE_DIR"))
            first << qEnvironmentVariable("NIVRA_MODULE_DIR");
        return static_cast<const ChartsModule *>(
            findModuleTable(QStringLiteral("nivra-charts.so"), "nivra_charts_module", first));
    }();
    return module;
}

QString chartsMissingText()
{
    return QStringLiteral("The charts cannot be shown: their module nivra-charts.so is missing "
                          "from this copy of Nivra Math. Install Nivra Math again.");
}

} // namespace nivra
