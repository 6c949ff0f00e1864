// SPDX-License-Identifier: AGPL-3.0-or-later
#include "office/libreoffice/CommandBars.h"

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
#include <com/sun/star/ui/XModuleUIConfigurationManagerSupplier.hpp>
#include <com/sun/star/ui/XUIConfigurationManager.hpp>
#include <com/sun/star/ui/XUIConfigurationPersistence.hpp>
#include <com/sun/star/ui/theModuleUIConfigurationManagerSupplier.hpp>
#include <com/sun/star/ui/theWindowStateConfiguration.hpp>

#include <algorithm>
#include <cctype>
#include <vector>

#include "office/libreoffice/UnoSession.h"

namespace pq::lo {

namespace {

using TProps = Sequence<css::beans::PropertyValue>;

// Thrown for a button number out of range as well as for a toolbar number or name that is not
// found.
const char kNoSuchBar[] = "Invalid procedure call or argument";

// Small and large: the image manager scales the picture to each.
constexpr sal_Int16 kImageTypes[] = {0, 1};

// True only when the property is there and its value fits T. Otherwise Value keeps what the caller
// put in it, so callers set their default first.
template <class T>
bool GetProp(const TProps& Props, const char* Name, T& Value) {
  for (const auto& p : Props)
    if (p.Name.equalsAscii(Name)) return p.Value >>= Value;
  return false;
}

void SetProp(TProps& Props, const char* Name, const Any& Value) {
  // getArray gives this sequence a buffer of its own before the write, so other copies of the
  // sequence do not change with it.
  css::beans::PropertyValue* all = Props.getArray();
  for (sal_Int32 i = 0; i < Props.getLength(); ++i)
    if (all[i].Name.equalsAscii(Name)) {
      all[i].Value = Value;
      return;
    }
  Props.realloc(Props.getLength() + 1);
  // realloc may have moved the buffer, so the array is fetched again instead of using the pointer
  // from above.
  Props.getArray()[Props.getLength() - 1] = Prop(Name, Value);
}

// "private:resource/toolbar/custom_" and the name's letters and digits.
OUString ResourceOf(const std::string& Name) {
  std::string id;
  // The characters are unsigned because isalnum is undefined for negative values. "My Bar 2" gives
  // custom_mybar2, and so does "mybar2": different names can share an address, which the caller
  // has to sort out. A name with no letters or digits falls back to custom_toolbar.
  for (unsigned char c : Name)
    if (std::isalnum(c)) id += static_cast<char>(std::tolower(c));
  if (id.empty()) id = "toolbar";
  return U("private:resource/toolbar/custom_" + id);
}

// One program's user-interface configuration.
class TModuleUi {
 public:
  // The bars, controls and buttons below each hold their own copy of this object, but the copies
  // share one session by reference, so the session must outlive them. Nothing of the configuration
  // is kept here; each call asks the suite again.
  TModuleUi(TUnoSession& Session, TDocumentMode Mode) : session_(Session), mode_(Mode) {}

  Reference<css::ui::XUIConfigurationManager> Config() {
    return css::ui::theModuleUIConfigurationManagerSupplier::get(session_.Context())
        ->getUIConfigurationManager(OUString::createFromAscii(ServiceOf(mode_)));
  }
  Reference<css::ui::XImageManager> Images() {
    return Reference<css::ui::XImageManager>(Config()->getImageManager(), UNO_QUERY_THROW);
  }
  // Changes made through Config and Images stay in the running suite until they are stored, and
  // the two managers are stored separately.
  void Store() {
    Reference<css::ui::XUIConfigurationPersistence>(Images(), UNO_QUERY_THROW)->store();
    Reference<css::ui::XUIConfigurationPersistence>(Config(), UNO_QUERY_THROW)->store();
  }
  // Whether a bar shows and where it docks is kept here, apart from its items, which are in
  // Config. Adding or deleting a bar therefore has to deal with both places.
  Reference<css::container::XNameContainer> WindowStates() {
    Reference<css::container::XNameAccess> all =
        css::ui::theWindowStateConfiguration::get(session_.Context());
    return Reference<css::container::XNameContainer>(
        all->getByName(OUString::createFromAscii(ServiceOf(mode_))), UNO_QUERY_THROW);
  }
  // A bar without a stored state gives an empty sequence, which reads as not visible and which
  // SetVisible can fill.
  TProps WindowState(const OUString& Url) {
    TProps state;
    Reference<css::container::XNameContainer> states = WindowStates();
    if (states->hasByName(Url)) states->getByName(Url) >>= state;
    return state;
  }
  void SetWindowState(const OUString& Url, const TProps& State) {
    Reference<css::container::XNameContainer> states = WindowStates();
    if (states->hasByName(Url))
      states->replaceByName(Url, Any(State));
    else
      states->insertByName(Url, Any(State));
  }
  // The bar's items as a writable copy.
  Reference<css::container::XIndexContainer> Items(const OUString& Url) {
    Reference<css::ui::XUIConfigurationManager> config = Config();
    // Asked first so that an object whose toolbar was deleted in the meantime fails with a clear
    // message.
    if (!config->hasSettings(Url)) throw OfficeError("The toolbar does not exist");
    return Reference<css::container::XIndexContainer>(config->getSettings(Url, true),
                                                      UNO_QUERY_THROW);
  }
  // The second half of an edit begun with Items: changes to that copy reach the suite only when
  // the whole bar is replaced here, and they are stored at once.
  void SetItems(const OUString& Url, const Reference<css::container::XIndexContainer>& Items) {
    Config()->replaceSettings(Url, Reference<css::container::XIndexAccess>(Items, UNO_QUERY_THROW));
    Store();
  }
  // A face belongs to a command, not to one button: it goes only when no
  // toolbar of the program still has a button that runs the command.
  void DropFacesOfUnused(const std::vector<OUString>& Commands) {
    // Call this only after the button or bar is gone from the settings, or its own use still
    // counts. With commands A, B and A the list becomes A and B; a remaining toolbar that runs A
    // strikes it out, and only the pictures of B are removed.
    Reference<css::ui::XUIConfigurationManager> config = Config();
    std::vector<OUString> unused;
    for (const OUString& c : Commands)
      if (!c.isEmpty() && std::find(unused.begin(), unused.end(), c) == unused.end())
        unused.push_back(c);
    for (const TProps& info : config->getUIElementsInfo(css::ui::UIElementType::TOOLBAR)) {
      // Once every command has been found in use there is nothing left to drop, and the other
      // toolbars need not be read.
      if (unused.empty()) return;
      OUString url;
      if (GetProp(info, "ResourceURL", url))
        for (const OUString& c : CommandsOf(config->getSettings(url, false))) std::erase(unused, c);
    }
    if (unused.empty()) return;
    Reference<css::ui::XImageManager> images = Images();
    for (const OUString& c : unused)
      for (sal_Int16 type : kImageTypes)
        if (images->hasImage(type, c)) images->removeImages(type, Seq({c}));
    // Only the pictures changed here; the callers have stored the toolbar settings before.
    Reference<css::ui::XUIConfigurationPersistence>(images, UNO_QUERY_THROW)->store();
  }
  static std::vector<OUString> CommandsOf(const Reference<css::container::XIndexAccess>& Items) {
    std::vector<OUString> commands;
    for (sal_Int32 i = 0; i < Items->getCount(); ++i) {
      TProps item;
      Items->getByIndex(i) >>= item;
      OUString command;
      // Items without a command are left out, among them new buttons whose action has not been
      // set.
      if (GetProp(item, "CommandURL", command) && !command.isEmpty()) commands.push_back(command);
    }
    return commands;
  }
  // The frame of the program's active document, for dispatching into it.
  Reference<css::frame::XFrame> Frame() {
    Reference<css::lang::XComponent> current(session_.Desktop()->getCurrentComponent(), UNO_QUERY);
    Reference<css::lang::XComponent> doc =
        current.is() && IsOfMode(current, mode_) ? current : Reference<css::lang::XComponent>();
    // When the document in front belongs to another program, the session's list is searched to its
    // end, so the last document of the mode is taken.
    if (!doc.is())
      for (const auto& d : session_.OpenDocuments())
        if (IsOfMode(d, mode_)) doc = d;
    Reference<css::frame::XModel> model(doc, UNO_QUERY);
    if (!model.is()) throw OfficeError("No document is open");
    return model->getCurrentController()->getFrame();
  }
  TUnoSession& Session() { return session_; }

 private:
  TUnoSession& session_;
  TDocumentMode mode_;
};

// A button is known by its toolbar's address and its place there, counted from 0, and each
// property is read from the suite when asked for. Deleting a button moves the later ones down by
// one place, so objects for those must be fetched again.
class TLoButton : public ICommandBarButton {
 public:
  TLoButton(TModuleUi Ui, OUString Url, sal_Int32 Index)
      : ui_(std::move(Ui)), url_(std::move(Url)), index_(Index) {}

  std::string Caption() override { return S(Read<OUString>("Label")); }
  void SetCaption(const std::string& V) override { Write("Label", Any(U(V)), "Caption"); }
  // LibreOffice has no numbered built-in faces; 0 (none) is what a button has.
  std::int32_t FaceId() override { return 0; }
  void SetFaceId(std::int32_t V) override {
    if (V != 0) throw OfficeError("LibreOffice has no built-in button face " + std::to_string(V));
  }
  std::string OnAction() override { return S(Read<OUString>("CommandURL")); }
  void SetOnAction(const std::string& V) override { Write("CommandURL", Any(U(V)), "OnAction"); }

  // The picture is filed under the button's command, so OnAction has to be set first. Other
  // buttons of the program that run the same command show the same face.
  void PasteFace(const std::string& Picture) override {
    Guard("The button's face cannot be set", [&] {
      const OUString command = Read<OUString>("CommandURL");
      if (command.isEmpty()) throw OfficeError("the button runs nothing yet");
      const Reference<css::uno::XComponentContext>& ctx = ui_.Session().Context();
      // Picture holds the bytes of an image file; they are read from memory, and the graphic
      // provider works out the format itself.
      Sequence<sal_Int8> bytes(reinterpret_cast<const sal_Int8*>(Picture.data()),
                               static_cast<sal_Int32>(Picture.size()));
      Reference<css::io::XInputStream> in(
          css::io::SequenceInputStream::createStreamFromSequence(ctx, bytes), UNO_QUERY_THROW);
      Reference<css::graphic::XGraphic> graphic =
          css::graphic::GraphicProvider::create(ctx)->queryGraphic(
              Seq({Prop("InputStream", Any(in))}));
      if (!graphic.is()) throw OfficeError("the picture cannot be read");
      Reference<css::ui::XImageManager> images = ui_.Images();
      const Sequence<OUString> commands = Seq({command});
      const Sequence<Reference<css::graphic::XGraphic>> graphics = Seq({graphic});
      for (sal_Int16 type : kImageTypes) {
        // insertImages refuses a command that already has a picture, so the choice is made for
        // each size on its own.
        if (images->hasImage(type, command))
          images->replaceImages(type, commands, graphics);
        else
          images->insertImages(type, commands, graphics);
      }
      ui_.Store();
    });
  }

  bool HasFace() override {
    return Guard("The button's face cannot be read", [&] {
      const OUString command = Read<OUString>("CommandURL");
      // Asking for the small picture is enough, because PasteFace sets both sizes.
      return !command.isEmpty() && ui_.Images()->hasImage(0, command);
    });
  }

  void Execute() override {
    Guard("The button's action failed", [&] {
      const OUString command = Read<OUString>("CommandURL");
      if (command.isEmpty()) throw OfficeError("the button runs nothing");
      // The command is dispatched into a document's frame, so a document of this program must be
      // open; Frame throws if there is none.
      Reference<css::frame::XDispatchProvider> provider(ui_.Frame(), UNO_QUERY_THROW);
      css::frame::DispatchHelper::create(ui_.Session().Context())
          ->executeDispatch(provider, command, "", 0, {});
    });
  }

  void Delete() override {
    Guard("The button cannot be deleted", [&] {
      Reference<css::container::XIndexContainer> items = ui_.Items(url_);
      TProps item;
      items->getByIndex(index_) >>= item;
      OUString command;
      // The command is read before the item is removed. Its face is dropped only after SetItems,
      // since the search would otherwise still find this button.
      GetProp(item, "CommandURL", command);
      items->removeByIndex(index_);
      ui_.SetItems(url_, items);
      ui_.DropFacesOfUnused({command});
    });
  }

 private:
  template <class T>
  T Read(const char* Name) {
    return Guard("The button cannot be read", [&] {
      TProps item;
      ui_.Items(url_)->getByIndex(index_) >>= item;
      T value{};
      // A property that is missing or of another type leaves the empty value, so a button without
      // a label has an empty caption rather than an error.
      GetProp(item, Name, value);
      return value;
    });
  }
  void Write(const char* Name, const Any& Value, const char* What) {
    // The joined text is a temporary that lives until the whole statement ends, so the pointer
    // stays valid while Guard runs.
    Guard((std::string("The button's ") + What + " cannot be set").c_str(), [&] {
      Reference<css::container::XIndexContainer> items = ui_.Items(url_);
      TProps item;
      // item is a copy of the button's properties: changing it does nothing until it is put back
      // into the container and the container into the suite. The properties not named here pass
      // through unchanged.
      items->getByIndex(index_) >>= item;
      SetProp(item, Name, Value);
      items->replaceByIndex(index_, Any(item));
      ui_.SetItems(url_, items);
    });
  }

  TModuleUi ui_;
  OUString url_;
  sal_Int32 index_;
};

// Callers count buttons from 1 and the suite's container from 0, so Item(3) on a bar of three
// gives the button at place 2.
class TLoControls : public ICommandBarControls {
 public:
  TLoControls(TModuleUi Ui, OUString Url) : ui_(std::move(Ui)), url_(std::move(Url)) {}
  std::int32_t Count() override {
    return Guard("The toolbar cannot be read", [&] { return ui_.Items(url_)->getCount(); });
  }
  std::unique_ptr<ICommandBarButton> Item(std::int32_t Index) override {
    if (Index < 1 || Index > Count()) throw OfficeError(kNoSuchBar);
    return std::make_unique<TLoButton>(ui_, url_, Index - 1);
  }
  // A missing Type means a plain button, and the second argument is ignored.
  std::unique_ptr<ICommandBarButton> Add(std::optional<std::int32_t> Type,
                                         std::optional<std::int32_t>) override {
    if (Type.value_or(msoControlButton) != msoControlButton)
      throw OfficeError("LibreOffice's toolbars take buttons only");
    return Guard("The button cannot be added", [&] {
      Reference<css::container::XIndexContainer> items = ui_.Items(url_);
      // The count before the insertion is the place after the last button, and so also the new
      // button's own index.
      const sal_Int32 at = items->getCount();
      // The button starts with no action and no label. Until the caller sets OnAction, Execute and
      // PasteFace throw for it.
      items->insertByIndex(
          at,
          Any(Seq({Prop("CommandURL", Any(OUString())), Prop("Label", Any(OUString())),
                   Prop("Type", Any(css::ui::ItemType::DEFAULT)), Prop("IsVisible", Any(true))})));
      ui_.SetItems(url_, items);
      return std::make_unique<TLoButton>(ui_, url_, at);
    });
  }

 private:
  TModuleUi ui_;
  OUString url_;
};

// The name is the one known when the object was made and is returned without asking the suite; the
// other calls go by the address.
class TLoBar : public ICommandBar {
 public:
  TLoBar(TModuleUi Ui, OUString Url, std::string Name)
      : ui_(std::move(Ui)), url_(std::move(Url)), name_(std::move(Name)) {}
  std::string Name() override { return name_; }
  bool Visible() override {
    return Guard("The toolbar cannot be read", [&] {
      bool visible = false;
      GetProp(ui_.WindowState(url_), "Visible", visible);
      return visible;
    });
  }
  void SetVisible(bool V) override {
    Guard("The toolbar cannot be shown", [&] {
      // Called only for its check: it throws when the toolbar is gone, so no window state is
      // written for a deleted bar.
      ui_.Items(url_);
      TProps state = ui_.WindowState(url_);
      // Only this one property changes, so the docking place in the stored state is kept.
      SetProp(state, "Visible", Any(V));
      ui_.SetWindowState(url_, state);
    });
  }
  std::unique_ptr<ICommandBarControls> Controls() override {
    return std::make_unique<TLoControls>(ui_, url_);
  }
  void Delete() override {
    Guard("The toolbar cannot be deleted", [&] {
      // The commands have to be collected now, because the items can no longer be read once the
      // settings are removed.
      const std::vector<OUString> commands = TModuleUi::CommandsOf(
          Reference<css::container::XIndexAccess>(ui_.Items(url_), UNO_QUERY_THROW));
      ui_.Config()->removeSettings(url_);
      ui_.Store();
      Reference<css::container::XNameContainer> states = ui_.WindowStates();
      // A toolbar may have no window state, and removing a name that is not there would throw.
      if (states->hasByName(url_)) states->removeByName(url_);
      // The faces go with their buttons.
      ui_.DropFacesOfUnused(commands);
    });
  }

 private:
  TModuleUi ui_;
  OUString url_;
  std::string name_;
};

// Items are found in the suite's list of the program's toolbars, which is fetched again on each
// call. A number is therefore good only until a toolbar is added or deleted, while a name stays
// usable.
class TLoBars : public ICommandBars {
 public:
  explicit TLoBars(TModuleUi Ui) : ui_(std::move(Ui)) {}

  std::int32_t Count() override {
    return Guard("The toolbars cannot be read", [&] { return Bars().getLength(); });
  }
  std::unique_ptr<ICommandBar> Item(std::int32_t Index) override {
    return Guard("The toolbars cannot be read", [&] {
      // The same list serves the range check and the lookup, so the two cannot disagree.
      const auto bars = Bars();
      if (Index < 1 || Index > bars.getLength()) throw OfficeError(kNoSuchBar);
      return Bar(bars[Index - 1]);
    });
  }
  std::unique_ptr<ICommandBar> Item(const std::string& Name) override {
    return Guard("The toolbars cannot be read", [&] {
      for (const TProps& info : Bars()) {
        OUString ui;
        // The name must match exactly, case included, and the first match wins. Toolbars without a
        // name are passed over.
        if (GetProp(info, "UIName", ui) && S(ui) == Name) return Bar(info);
      }
      throw OfficeError(kNoSuchBar);
    });
  }
  std::unique_ptr<ICommandBar> Add(const TCommandBarAdd& A) override {
    // What the suite cannot do is refused before anything is changed.
    if (A.Temporary.value_or(false)) throw OfficeError("LibreOffice keeps no temporary toolbars");
    if (A.MenuBar.value_or(false)) throw OfficeError("LibreOffice's menu bar cannot be replaced");
    const std::string name = A.Name.value_or("Custom");
    return Guard("The toolbar cannot be added", [&] {
      // This compares the names that users see. "My Bar" and "mybar" both pass, although they give
      // the same address; the suffixes below keep them apart.
      for (const TProps& info : Bars()) {
        OUString ui;
        if (GetProp(info, "UIName", ui) && S(ui) == name)
          throw OfficeError("A toolbar \"" + name + "\" exists already");
      }
      Reference<css::ui::XUIConfigurationManager> config = ui_.Config();
      // The suite keeps a deleted toolbar's name until it ends and will not
      // take a new toolbar under it: such a name is passed over.
      OUString url;
      // The addresses tried are custom_mybar, then custom_mybar_1 and so on up to custom_mybar_99,
      // a hundred in all.
      for (int n = 0; n < 100 && url.isEmpty(); ++n) {
        std::string suffix;
        if (n) (suffix = "_") += std::to_string(n);
        const OUString candidate = ResourceOf(name) + U(suffix);
        if (config->hasSettings(candidate)) continue;
        Reference<css::container::XIndexContainer> items(config->createSettings(), UNO_QUERY_THROW);
        // The visible name goes on the settings here and into the window state below.
        Reference<css::beans::XPropertySet>(items, UNO_QUERY_THROW)
            ->setPropertyValue("UIName", Any(U(name)));
        config->insertSettings(candidate,
                               Reference<css::container::XIndexAccess>(items, UNO_QUERY_THROW));
        // The suite can pass over an insertion without an exception, so only this second look
        // shows that it worked. If it did not, url stays empty and the next suffix is tried.
        if (config->hasSettings(candidate)) url = candidate;
      }
      if (url.isEmpty()) throw OfficeError("no free name for the toolbar");
      ui_.Store();
      // A new toolbar starts hidden, and the caller shows it with SetVisible. A missing position
      // counts as the top; for other positions no docking place is written.
      TProps state = Seq({Prop("UIName", Any(U(name))), Prop("Visible", Any(false))});
      if (A.Position.value_or(msoBarTop) == msoBarTop) {
        SetProp(state, "Docked", Any(true));
        SetProp(state, "DockingArea", Any(css::ui::DockingArea_DOCKINGAREA_TOP));
      }
      ui_.SetWindowState(url, state);
      return std::make_unique<TLoBar>(ui_, url, name);
    });
  }

 private:
  Sequence<TProps> Bars() {
    return ui_.Config()->getUIElementsInfo(css::ui::UIElementType::TOOLBAR);
  }
  std::unique_ptr<ICommandBar> Bar(const TProps& Info) {
    OUString url, name;
    // The address is what the later calls work with; a toolbar without a UIName just gets an empty
    // name.
    GetProp(Info, "ResourceURL", url);
    GetProp(Info, "UIName", name);
    return std::make_unique<TLoBar>(ui_, url, S(name));
  }
  TModuleUi ui_;
};

// The suite's Basic and dialog library containers of the application.
class TLoAddIns : public IOfficeAddIns {
 public:
  // Add and Remove treat the Basic and the dialog container alike, because one macro library has
  // an entry in both under the same name.
  explicit TLoAddIns(TUnoSession& Session) : session_(Session) {}

  std::string Add(const std::string& Folder) override {
    return Guard("The macro library cannot be registered", [&] {
      // Slashes at the end go first, or the name taken after the last slash would be empty:
      // "/a/Tools/" gives "Tools". A folder without a slash is its own name, since npos + 1 is 0.
      std::string folder = Folder;
      while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
      const std::string name = folder.substr(folder.find_last_of('/') + 1);
      const OUString url = U(FileUrl(folder));
      for (const char* service : kContainers) {
        Reference<css::script::XLibraryContainer2> c = Container(service);
        // createLibraryLink refuses a name that exists, so the old entry is removed first, and the
        // same folder can be registered again.
        if (c->hasByName(U(name))) c->removeLibrary(U(name));
        // The link leaves the library in its folder, and the last argument makes it read-only for
        // the suite.
        c->createLibraryLink(U(name), url, true);
        Reference<css::script::XPersistentLibraryContainer>(c, UNO_QUERY_THROW)->storeLibraries();
      }
      return name;
    });
  }
  bool Remove(const std::string& Name) override {
    return Guard("The macro library cannot be removed", [&] {
      // True when either container had the library; an unknown name is no error and gives false.
      bool had = false;
      for (const char* service : kContainers) {
        Reference<css::script::XLibraryContainer2> c = Container(service);
        if (!c->hasByName(U(Name))) continue;
        had = true;
        c->removeLibrary(U(Name));
        Reference<css::script::XPersistentLibraryContainer>(c, UNO_QUERY_THROW)->storeLibraries();
      }
      return had;
    });
  }
  // Only the Basic container is asked, as Add registers a library in both.
  bool Exists(const std::string& Name) override {
    return Guard("The macro libraries cannot be read",
                 [&] { return Container(kContainers[0])->hasByName(U(Name)); });
  }

 private:
  // The order matters to Exists, which looks at the first entry.
  static constexpr const char* kContainers[] = {
      "com.sun.star.script.ApplicationScriptLibraryContainer",
      "com.sun.star.script.ApplicationDialogLibraryContainer"};

  Reference<css::script::XLibraryContainer2> Container(const char* Service) {
    const Reference<css::uno::XComponentContext>& ctx = session_.Context();
    return Reference<css::script::XLibraryContainer2>(
        ctx->getServiceManager()->createInstanceWithContext(OUString::createFromAscii(Service),
                                                            ctx),
        UNO_QUERY_THROW);
  }
  TUnoSession& session_;
};

}  // namespace

// The toolbars, and the bars and buttons obtained from them, refer to Session, so it must outlive
// them.
std::unique_ptr<ICommandBars> MakeCommandBars(TUnoSession& Session, TDocumentMode Mode) {
  return std::make_unique<TLoBars>(TModuleUi(Session, Mode));
}

std::unique_ptr<IOfficeAddIns> MakeAddIns(TUnoSession& Session) {
  return std::make_unique<TLoAddIns>(Session);
}

}  // namespace pq::lo
