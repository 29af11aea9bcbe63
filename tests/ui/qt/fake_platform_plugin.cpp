// A file that declares itself one of Qt's platform plugins (xcb, wayland and
// a name of its own) and nothing more: enough for the display probe, which
// loads platform plugins but never starts one. Built twice, the second time
// needing a variable no library defines, so that loading it fails as a
// plugin with a missing or damaged library does.
#include <QObject>

class FakePlatformPlugin : public QObject {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface.5.3" FILE
                        "fake_platform_plugin.json")
};

#ifdef QUORBEL_UNLOADABLE_PLUGIN
// A variable's address is bound when the file is loaded, lazily or not.
extern "C" int quorbel_defined_nowhere;
extern "C" __attribute__((visibility("default"))) int QuorbelTouchMissing() {
  return quorbel_defined_nowhere;
}
#endif

#include "fake_platform_plugin.moc"
