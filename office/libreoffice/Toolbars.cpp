// SPDX-License-Identifier: AGPL-3.0-or-later
#include "office/libreoffice/Toolbars.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexContainer.hpp>
#include <com/sun/star/container/XNameContainer.hpp>
#include <com/sun/star/frame/DispatchHelper.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDispatchProvider.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/graphic/GraphicProvider.hpp>
#include <com/sun/star/graphic/XGraphic.hpp>
#include <com/sun/star/io/SequenceInputStream.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/script/XLibraryContainer2.hpp>
#include <com/sun/star/script/XPersistentLibraryContainer.hpp>
#include <com/sun/star/ui/DockingArea.hpp>
#include <com/sun/star/ui/ItemType.hpp>
#include <com/sun/star/ui/UIElementType.hpp>
#include <com/sun/star/ui/XImageManager.hpp>
#include <com/sun/star/ui/XUIConfigurationManager.hpp>
#include <com/sun/star/ui/XUIConfigurationPersistence.hpp>
#include <com/sun/star/ui/theModuleUIConfigurationManagerSupplier.hpp>
#include <com/sun/star/ui/theWindowStateConfiguration.hpp>
#include <com/sun/star/util/thePathSettings.hpp>

#include <algorithm>
#include <cctype>

#include "office/libreoffice/UnoSession.h"

namespace pq::lo {

namespace {

using TProps = Sequence<css::beans::PropertyValue>;
using css::container::XIndexAccess;
using css::container::XIndexContainer;

// Small and large: the image manager scales the picture to each.
constexpr sal_Int16 kImageTypes[] = {0, 1};

// The first entry holds Basic code, the second dialogs; AddLibrary and RemoveLibrary walk both so
// that a library's two halves stay together. HasLibrary asks entry 0, so the order matters.
constexpr const char* kLibraryContainers[] = {
    "com.sun.star.script.ApplicationScriptLibraryContainer",
    "com.sun.star.script.ApplicationDialogLibraryContainer"};

template <class T>
T Get(const TProps& Props, const char* Name) {
  // A missing property, or one of another type, leaves the default value, such as an empty string
  // or false. Callers read that as "not there".
  T value{};
  for (const auto& p : Props)
    if (p.Name.equalsAscii(Name)) p.Value >>= value;
  return value;
}

// "private:resource/toolbar/custom_" and the name's letters and digits.
OUString ResourceOf(const std::string& Name) {
  std::string id;
  // Letters are lowered and other characters dropped: "My Tools!" becomes "custom_mytools".
  // Different names can meet in one id, "My Tools" and "mytools" for instance; Add then takes a
  // suffix. The unsigned char keeps std::isalnum defined for bytes above 127.
  for (unsigned char c : Name)
    if (std::isalnum(c)) id += static_cast<char>(std::tolower(c));
  if (id.empty()) id = "toolbar";
  return U("private:resource/toolbar/custom_" + id);
}

std::vector<OUString> CommandsOf(const Reference<XIndexAccess>& Items) {
  std::vector<OUString> commands;
  // Entries without a command, such as separators, are left out.
  for (sal_Int32 i = 0; i < Items->getCount(); ++i)
    if (OUString c = Get<OUString>(Items->getByIndex(i).get<TProps>(), "CommandURL"); !c.isEmpty())
      commands.push_back(c);
  return commands;
}

// Toolbars and their buttons are entries in the configuration of one program, chosen by mode_. A
// toolbar is found by its shown name, which Url turns into its resource. Button changes work on a
// copy of the settings, which SetItems puts back and stores; whether and where the bar is shown is
// kept apart, in the window state. Pictures belong to commands and not to buttons, so toolbars may
// share one, and it is dropped when no toolbar runs the command. Macro libraries are registered
// separately, by library name.
class TLoToolbars : public IOfficeToolbars {
 public:
  TLoToolbars(TUnoSession& Session, TDocumentMode Mode) : session_(Session), mode_(Mode) {}

  std::vector<std::string> Names() override {
    return Guard("The toolbars cannot be read", [&] {
      std::vector<std::string> names;
      for (const TProps& info : Bars()) names.push_back(S(Get<OUString>(info, "UIName")));
      return names;
    });
  }

  bool Visible(const std::string& Toolbar) override {
    // A toolbar without a window state reads as not visible, since the lookup in an empty state
    // gives false.
    return Guard("The toolbar cannot be read",
                 [&] { return Get<bool>(WindowState(Url(Toolbar)), "Visible"); });
  }

  std::vector<TToolbarButton> Buttons(const std::string& Toolbar) override {
    return Guard("The toolbar cannot be read", [&] {
      const Reference<XIndexAccess> items = Config()->getSettings(Url(Toolbar), false);
      const Reference<css::ui::XImageManager> images = Images();
      std::vector<TToolbarButton> buttons;
      // Each item gets an entry, separators included, so that an index in this list is the index
      // RemoveButton and Click expect. The picture is looked up in the small size; SetPicture sets
      // both.
      for (sal_Int32 i = 0; i < items->getCount(); ++i) {
        const TProps item = items->getByIndex(i).get<TProps>();
        const OUString command = Get<OUString>(item, "CommandURL");
        buttons.push_back({S(Get<OUString>(item, "Label")), S(command),
                           !command.isEmpty() && images->hasImage(0, command)});
      }
      return buttons;
    });
  }

  void Add(const std::string& Toolbar) override {
    Guard("The toolbar cannot be added", [&] {
      // The name is the key by which the other methods find a toolbar, and Find stops at the first
      // match, so a second one of the same name could not be reached.
      if (!Find(Toolbar).isEmpty())
        throw OfficeError("The toolbar cannot be added: a toolbar \"" + Toolbar +
                          "\" exists already");
      const Reference<css::ui::XUIConfigurationManager> config = Config();
      // The suite keeps a removed toolbar's resource until it ends and takes
      // no new toolbar under it: such a resource is passed over.
      OUString url;
      // The first try has no suffix, later ones "_1" to "_99". A candidate counts when hasSettings
      // confirms it after the insertion; otherwise the loop goes on with the next.
      for (int n = 0; n < 100 && url.isEmpty(); ++n) {
        std::string suffix;
        if (n) suffix.append("_").append(std::to_string(n));
        const OUString candidate = ResourceOf(Toolbar) + U(suffix);
        if (config->hasSettings(candidate)) continue;
        Reference<XIndexContainer> items(config->createSettings(), UNO_QUERY_THROW);
        Reference<css::beans::XPropertySet>(items, UNO_QUERY_THROW)
            ->setPropertyValue("UIName", Any(U(Toolbar)));
        config->insertSettings(candidate, Reference<XIndexAccess>(items, UNO_QUERY_THROW));
        if (config->hasSettings(candidate)) url = candidate;
      }
      if (url.isEmpty()) throw OfficeError("The toolbar cannot be added: no free resource name");
      Store();
      // The settings hold the toolbar's contents; this state makes it shown and docked at the top,
      // and is what Visible reads.
      SetWindowState(url, Seq({Prop("UIName", Any(U(Toolbar))), Prop("Visible", Any(true)),
                               Prop("Docked", Any(true)),
                               Prop("DockingArea", Any(css::ui::DockingArea_DOCKINGAREA_TOP))}));
    });
  }

  void Remove(const std::string& Toolbar) override {
    Guard("The toolbar cannot be removed", [&] {
      const OUString url = Url(Toolbar);
      // Read now, because the settings that list the commands are gone after the next step.
      const std::vector<OUString> commands = CommandsOf(Config()->getSettings(url, false));
      Config()->removeSettings(url);
      Store();
      const Reference<css::container::XNameContainer> states = WindowStates();
      if (states->hasByName(url)) states->removeByName(url);
      // Comes after the removal: while the toolbar was still configured, its own buttons would
      // count as users and keep the pictures.
      DropUnusedPictures(commands);
    });
  }

  void AddButton(const std::string& Toolbar, const std::string& Caption, const std::string& Command,
                 const std::string& Picture) override {
    Guard("The button cannot be added", [&] {
      const OUString url = Url(Toolbar);
      const Reference<XIndexContainer> items = Items(url);
      items->insertByIndex(
          items->getCount(),
          Any(Seq({Prop("CommandURL", Any(U(Command))), Prop("Label", Any(U(Caption))),
                   Prop("Type", Any(css::ui::ItemType::DEFAULT)), Prop("IsVisible", Any(true))})));
      SetItems(url, items);
    });
    // Outside the Guard above, as SetPicture has its own with its own message. The button is
    // already stored by then and stays if the picture fails.
    if (!Picture.empty()) SetPicture(Command, Picture);
  }

  void RemoveButton(const std::string& Toolbar, std::int32_t Index) override {
    Guard("The button cannot be removed", [&] {
      const OUString url = Url(Toolbar);
      const Reference<XIndexContainer> items = Items(url);
      CheckIndex(Reference<XIndexAccess>(items, UNO_QUERY_THROW), Index);
      // The command is taken before the item goes; its picture is dropped after SetItems, when
      // this button no longer counts among its users.
      const OUString command = Get<OUString>(items->getByIndex(Index).get<TProps>(), "CommandURL");
      items->removeByIndex(Index);
      SetItems(url, items);
      DropUnusedPictures({command});
    });
  }

  void DropUnusedPicture(const std::string& Command) override {
    Guard("The picture cannot be removed", [&] { DropUnusedPictures({U(Command)}); });
  }

  void Click(const std::string& Toolbar, std::int32_t Index) override {
    Guard("The button's command failed", [&] {
      const Reference<XIndexAccess> items = Config()->getSettings(Url(Toolbar), false);
      CheckIndex(items, Index);
      const OUString command = Get<OUString>(items->getByIndex(Index).get<TProps>(), "CommandURL");
      if (command.isEmpty()) throw OfficeError("The button runs nothing");
      // The command runs in a document of this toolbar's program, which need not be the one in
      // front.
      Reference<css::frame::XDispatchProvider> provider(Frame(), UNO_QUERY_THROW);
      css::frame::DispatchHelper::create(session_.Context())
          ->executeDispatch(provider, command, "", 0, {});
    });
  }

  std::string LibraryFolder() override {
    return Guard("The macro library folder cannot be read", [&] {
      Reference<css::beans::XPropertySet> paths(css::util::thePathSettings::get(session_.Context()),
                                                UNO_QUERY_THROW);
      return PathFromUrl(paths->getPropertyValue("Basic_writable").get<OUString>());
    });
  }

  std::string AddLibrary(const std::string& Folder) override {
    return Guard("The macro library cannot be registered", [&] {
      std::string folder = Folder;
      while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
      // The folder's last part names the library: "/a/Tools//" loses its slashes and gives
      // "Tools". Without a slash find_last_of gives npos, and adding 1 wraps to 0, so the whole
      // text is the name.
      const OUString name = U(folder.substr(folder.find_last_of('/') + 1));
      for (const char* service : kLibraryContainers) {
        Reference<css::script::XLibraryContainer2> c = Libraries(service);
        // A library of that name is taken out first, since createLibraryLink refuses an existing
        // name. The link is read-only, and storeLibraries writes the registration for later
        // sessions.
        if (c->hasByName(name)) c->removeLibrary(name);
        c->createLibraryLink(name, U(FileUrl(folder)), true);
        Reference<css::script::XPersistentLibraryContainer>(c, UNO_QUERY_THROW)->storeLibraries();
      }
      return S(name);
    });
  }

  bool RemoveLibrary(const std::string& Name) override {
    return Guard("The macro library cannot be removed", [&] {
      bool had = false;
      for (const char* service : kLibraryContainers) {
        Reference<css::script::XLibraryContainer2> c = Libraries(service);
        // A container without the library is passed over, so the answer is true when at least one
        // of the two had it.
        if (!c->hasByName(U(Name))) continue;
        had = true;
        c->removeLibrary(U(Name));
        Reference<css::script::XPersistentLibraryContainer>(c, UNO_QUERY_THROW)->storeLibraries();
      }
      return had;
    });
  }

  bool HasLibrary(const std::string& Name) override {
    return Guard("The macro libraries cannot be read",
                 [&] { return Libraries(kLibraryContainers[0])->hasByName(U(Name)); });
  }

 private:
  Reference<css::ui::XUIConfigurationManager> Config() {
    return css::ui::theModuleUIConfigurationManagerSupplier::get(session_.Context())
        ->getUIConfigurationManager(OUString::createFromAscii(ServiceOf(mode_)));
  }
  Reference<css::ui::XImageManager> Images() {
    return Reference<css::ui::XImageManager>(Config()->getImageManager(), UNO_QUERY_THROW);
  }
  // Pictures and toolbar settings are persisted by two separate managers, so both are stored; a
  // change that is not stored would be lost with the running suite.
  void Store() {
    Reference<css::ui::XUIConfigurationPersistence>(Images(), UNO_QUERY_THROW)->store();
    Reference<css::ui::XUIConfigurationPersistence>(Config(), UNO_QUERY_THROW)->store();
  }
  Sequence<TProps> Bars() { return Config()->getUIElementsInfo(css::ui::UIElementType::TOOLBAR); }
  // The resource of the first toolbar of that name; empty for none.
  OUString Find(const std::string& Toolbar) {
    for (const TProps& info : Bars())
      if (S(Get<OUString>(info, "UIName")) == Toolbar) return Get<OUString>(info, "ResourceURL");
    return {};
  }
  // Turns Find's empty answer into an error, so that the code after it has an existing resource to
  // work on.
  OUString Url(const std::string& Toolbar) {
    OUString url = Find(Toolbar);
    if (url.isEmpty()) throw OfficeError("There is no toolbar \"" + Toolbar + "\"");
    return url;
  }
  static void CheckIndex(const Reference<XIndexAccess>& Items, std::int32_t Index) {
    // Index counts from 0 and the message from 1: index 3 of a toolbar with 3 items is reported as
    // button 4.
    if (Index < 0 || Index >= Items->getCount())
      throw OfficeError("The toolbar has no button " + std::to_string(Index + 1));
  }
  // The toolbar's buttons as a copy that can be changed.
  Reference<XIndexContainer> Items(const OUString& Url) {
    return Reference<XIndexContainer>(Config()->getSettings(Url, true), UNO_QUERY_THROW);
  }
  void SetItems(const OUString& Url, const Reference<XIndexContainer>& Items) {
    // The changed copy from Items takes effect here; until replaceSettings the toolbar is as
    // before.
    Config()->replaceSettings(Url, Reference<XIndexAccess>(Items, UNO_QUERY_THROW));
    Store();
  }
  Reference<css::container::XNameContainer> WindowStates() {
    Reference<css::container::XNameAccess> all =
        css::ui::theWindowStateConfiguration::get(session_.Context());
    return Reference<css::container::XNameContainer>(
        all->getByName(OUString::createFromAscii(ServiceOf(mode_))), UNO_QUERY_THROW);
  }
  TProps WindowState(const OUString& Url) {
    TProps state;
    if (const auto states = WindowStates(); states->hasByName(Url))
      states->getByName(Url) >>= state;
    return state;
  }
  void SetWindowState(const OUString& Url, const TProps& State) {
    const Reference<css::container::XNameContainer> states = WindowStates();
    // replaceByName fails for an unknown name and insertByName for a known one, hence the test.
    if (states->hasByName(Url))
      states->replaceByName(Url, Any(State));
    else
      states->insertByName(Url, Any(State));
  }

  void SetPicture(const std::string& Command, const std::string& Picture) {
    Guard("The button's picture cannot be set", [&] {
      // Pictures are kept per command, so a button without one has no key to file a picture under.
      if (Command.empty()) throw OfficeError("The button's picture cannot be set: it runs nothing");
      const Reference<css::uno::XComponentContext>& ctx = session_.Context();
      const Sequence<sal_Int8> bytes(reinterpret_cast<const sal_Int8*>(Picture.data()),
                                     static_cast<sal_Int32>(Picture.size()));
      Reference<css::io::XInputStream> in(
          css::io::SequenceInputStream::createStreamFromSequence(ctx, bytes), UNO_QUERY_THROW);
      const Reference<css::graphic::XGraphic> graphic =
          css::graphic::GraphicProvider::create(ctx)->queryGraphic(
              Seq({Prop("InputStream", Any(in))}));
      // queryGraphic gives an empty reference, not an exception, for bytes it does not recognise
      // as a picture.
      if (!graphic.is())
        throw OfficeError("The button's picture cannot be set: the picture cannot be read");
      const Reference<css::ui::XImageManager> images = Images();
      const Sequence<OUString> commands = Seq({U(Command)});
      const Sequence<Reference<css::graphic::XGraphic>> graphics = Seq({graphic});
      for (sal_Int16 type : kImageTypes) {
        // A command that has a picture already, perhaps through another toolbar, gets this one in
        // its place, and the other buttons that run it change with it.
        if (images->hasImage(type, U(Command)))
          images->replaceImages(type, commands, graphics);
        else
          images->insertImages(type, commands, graphics);
      }
      Store();
    });
  }

  // The pictures of these commands that no toolbar of the program still runs.
  void DropUnusedPictures(std::vector<OUString> Commands) {
    const Reference<css::ui::XUIConfigurationManager> config = Config();
    // Commands still found on a toolbar are struck from the list, and what is left has no user: of
    // a and b, with a on another bar, b alone loses its pictures. Commands is a copy, so the
    // caller's list stays whole. Once it is empty nothing needs removing or storing.
    for (const TProps& info : Bars()) {
      if (Commands.empty()) return;
      for (const OUString& c :
           CommandsOf(config->getSettings(Get<OUString>(info, "ResourceURL"), false)))
        std::erase(Commands, c);
    }
    if (Commands.empty()) return;
    const Reference<css::ui::XImageManager> images = Images();
    for (const OUString& c : Commands)
      for (sal_Int16 type : kImageTypes)
        if (images->hasImage(type, c)) images->removeImages(type, Seq({c}));
    Reference<css::ui::XUIConfigurationPersistence>(images, UNO_QUERY_THROW)->store();
  }

  // The frame of the program's active document, for a button's command.
  Reference<css::frame::XFrame> Frame() {
    Reference<css::lang::XComponent> current(session_.Desktop()->getCurrentComponent(), UNO_QUERY);
    // The component in front may belong to another program; then an open document of this mode is
    // taken, the last match when there are several.
    Reference<css::lang::XComponent> doc =
        current.is() && IsOfMode(current, mode_) ? current : Reference<css::lang::XComponent>();
    if (!doc.is())
      for (const auto& d : session_.OpenDocuments())
        if (IsOfMode(d, mode_)) doc = d;
    Reference<css::frame::XModel> model(doc, UNO_QUERY);
    if (!model.is()) throw OfficeError("No document is open");
    return model->getCurrentController()->getFrame();
  }

  Reference<css::script::XLibraryContainer2> Libraries(const char* Service) {
    const Reference<css::uno::XComponentContext>& ctx = session_.Context();
    return Reference<css::script::XLibraryContainer2>(
        ctx->getServiceManager()->createInstanceWithContext(OUString::createFromAscii(Service),
                                                            ctx),
        UNO_QUERY_THROW);
  }

  // Held by reference: the session must outlive this object.
  TUnoSession& session_;
  TDocumentMode mode_;
};

}  // namespace

std::unique_ptr<IOfficeToolbars> MakeToolbars(TUnoSession& Session, TDocumentMode Mode) {
  return std::make_unique<TLoToolbars>(Session, Mode);
}

}  // namespace pq::lo
