@echo off
rem Removes what install.cmd registered for the current user.
rem   uninstall.cmd       removes both builds, whichever was installed
rem   uninstall.cmd x86   removes only the build for 32-bit Excel
rem   uninstall.cmd x64   removes only the build for 64-bit Excel
setlocal
set "here=%~dp0"
set "choice=%~1"
set "status=0"
if "%choice%"=="" goto both
if /i "%choice%"=="x86" goto one
if /i "%choice%"=="x64" goto one
echo Unknown choice "%choice%": x86 is for 32-bit Excel, x64 for 64-bit Excel.
exit /b 2

:one
call :unregister %choice%
exit /b %status%

:both
call :unregister x86
rem 32-bit Windows runs no 64-bit DLL, so none can be registered there.
if /i "%PROCESSOR_ARCHITECTURE%"=="x86" if not defined PROCESSOR_ARCHITEW6432 exit /b %status%
call :unregister x64
exit /b %status%

:unregister
rem %1 x86 or x64; a build that is not registered is removed all the same.
set "arch=%1"
set "dll=%here%%arch%\Quorvel.dll"
if exist "%dll%" goto found
echo Cannot find %dll%.
set "status=2"
goto :eof
:found
call :pick_regsvr32
"%regsvr32%" /s /u /n /i:user "%dll%"
if errorlevel 1 goto failed
echo Quorvel Functions (%arch%) is removed for %USERNAME%.
goto :eof
:failed
echo Removing the %arch% build failed (regsvr32 exit code %errorlevel%).
set "status=1"
goto :eof

:pick_regsvr32
rem regsvr32 of the DLL's bitness: on 64-bit Windows the 32-bit one is in
rem SysWOW64, and a 32-bit command prompt reaches the 64-bit one as Sysnative.
set "regsvr32=%SystemRoot%\System32\regsvr32.exe"
if /i "%arch%"=="x86" if exist "%SystemRoot%\SysWOW64\regsvr32.exe" set "regsvr32=%SystemRoot%\SysWOW64\regsvr32.exe"
if /i "%arch%"=="x64" if exist "%SystemRoot%\Sysnative\regsvr32.exe" set "regsvr32=%SystemRoot%\Sysnative\regsvr32.exe"
goto :eof
