# Stand-in for package.mk: BuildPackage prints the recipe's fields and runs
# its install steps into $(DEST) from $(PKG_INSTALL_DIR).
PKG_BUILD_DIR ?= $(TOPDIR)/build-dir
PKG_INSTALL_DIR ?= $(PKG_BUILD_DIR)/ipkg-install

define BuildPackage
$(eval $(Package/$(1)))
fields:
	@echo 'PKG_NAME=$(PKG_NAME)'
	@echo 'PKG_VERSION=$(PKG_VERSION)'
	@echo 'TITLE=$(TITLE)'
	@echo 'DEPENDS=$(DEPENDS)'
	@echo 'CMAKE_OPTIONS=$(strip $(CMAKE_OPTIONS))'
install-pkg:
	$(call Package/$(1)/install,$(DEST))
install-dev:
	$(call Build/InstallDev,$(DEST))
endef
